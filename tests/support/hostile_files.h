#pragma once
// Files an attacker leaves where the game reads: FIFOs, links to endless devices, links out of
// the content folder. Each helper fails the test when it cannot build its file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace grit::test {

inline void makeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

inline void makeLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path << " -> " << target;
}

/// What stands at a path the game reads: a FIFO (opening would wait for a writer for ever) or a
/// link to a device that never ends.
struct SpecialFile {
    const char* what;
    void (*make)(const std::string& path);
};

inline const std::vector<SpecialFile>& specialFiles() {
    static const std::vector<SpecialFile> files = {
        {"fifo", [](const std::string& p) { makeFifo(p); }},
        {"link to /dev/zero", [](const std::string& p) { makeLink("/dev/zero", p); }},
        {"link to /dev/urandom", [](const std::string& p) { makeLink("/dev/urandom", p); }},
    };
    return files;
}

/// A content folder beside a folder outside it, both holding a copy of `sample` (a real file of
/// the kind under test) named "<stem><ext>":
///   content/inside<ext>               the sample: loads
///   content/sub/inside<ext>           the sample, one folder down
///   content/link_in<ext>      ->  content/inside<ext> (a link inside the folder: loads)
///   content/link_out<ext>     ->  outside/secret<ext>
///   content/zero<ext>         ->  /dev/zero
///   content/fifo<ext>             a FIFO
///   outside/secret<ext>               the sample, outside the folder
class HostileContent {
  public:
    HostileContent(const std::string& sample, const std::string& ext) : ext_(ext) {
        namespace fs = std::filesystem;
        fs::create_directories(root() + "/sub");
        fs::create_directories(dir_.file("outside"));
        fs::copy_file(sample, root() + "/inside" + ext);
        fs::copy_file(sample, root() + "/sub/inside" + ext);
        fs::copy_file(sample, dir_.file("outside/secret" + ext));
        makeLink(root() + "/inside" + ext, root() + "/link_in" + ext);
        makeLink(dir_.file("outside/secret" + ext), root() + "/link_out" + ext);
        makeLink("/dev/zero", root() + "/zero" + ext);
        makeFifo(root() + "/fifo" + ext);
    }

    std::string root() const { return dir_.file("content"); }
    /// Content paths that must load.
    std::vector<std::string> good() const {
        return {"inside" + ext_, "sub/inside" + ext_, "link_in" + ext_};
    }
    /// Content paths that must be refused, each with what it tries.
    std::vector<std::pair<std::string, std::string>> hostile() const {
        return {{"../outside/secret" + ext_, "a parent folder"},
                {dir_.file("outside/secret" + ext_), "an absolute path"},
                {"sub/../../outside/secret" + ext_, "a parent folder further down"},
                {"link_out" + ext_, "a link out of the folder"},
                {"zero" + ext_, "a link to a device"},
                {"fifo" + ext_, "a FIFO"}};
    }

  private:
    TempDir dir_;
    std::string ext_;
};

}  // namespace grit::test
