#include "engine/platform/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

using namespace grit;

namespace {

// Sets (or unsets) an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectory, ResolvesOverrideThenXdgThenHomeAndCreatesIt) {
    test::TempDir tmp;
    const std::string home = tmp.file("home");
    struct Case {
        const char* name;
        std::string override;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"override wins", tmp.file("custom/deep"), tmp.file("xdg"), tmp.file("custom/deep")},
        {"xdg", "", tmp.file("xdg"), tmp.file("xdg/gritline")},
        {"xdg unset", "", std::nullopt, home + "/.local/share/gritline"},
        {"xdg empty", "", std::string(), home + "/.local/share/gritline"},
        {"xdg relative is ignored", "", std::string("rel/xdg"), home + "/.local/share/gritline"},
    };
    ScopedEnv homeEnv("HOME", home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        LogCapture log;
        DataDirectory d = resolveDataDirectory(c.override);
        EXPECT_EQ(d.path, c.expected);
        EXPECT_TRUE(d.writable);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
        EXPECT_TRUE(std::filesystem::is_empty(c.expected)) << "the write probe is removed";
        EXPECT_TRUE(log.texts(LogLevel::Warning).empty());
    }
}

TEST(DataDirectory, UnusableDirectoryIsOneErrorAndNotWritable) {
    test::TempDir tmp;
    ASSERT_TRUE(files::writeTextAtomic(tmp.file("plain-file"), "x"));
    // /proc/self exists but takes no files, even for root (permission bits would not stop root).
    const std::string cases[] = {"/proc/self", "/proc/self/gritline", tmp.file("plain-file"),
                                 tmp.file("plain-file/below")};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        LogCapture log;
        DataDirectory d = resolveDataDirectory(path);
        EXPECT_EQ(d.path, path);
        EXPECT_FALSE(d.writable);
        ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Error, path));
        EXPECT_TRUE(log.contains(LogLevel::Error, "kept in memory"));
    }
}

// A start with the same process id as a crashed earlier run (a container) finds that run's
// temporaries in the folder and in the navmesh cache below it: they go before anything is
// written, so they can neither block nor pile up.
TEST(DataDirectory, LeftoverTemporariesGoAtStartUp) {
    test::TempDir tmp;
    const std::string pid = std::to_string(getpid());
    std::filesystem::create_directories(tmp.file("navmesh"));
    for (const std::string& name :
         {"SavedGame.json.tmp-" + pid + "-0", "progress.db.tmp-" + pid + "-7",
          "navmesh/00ab.navmesh.tmp-" + pid + "-0123456789abcdef"})
        ASSERT_TRUE(files::writeTextAtomic(tmp.file(name), "left"));
    ASSERT_TRUE(files::writeTextAtomic(tmp.file("SavedGame.json"), "kept"));
    DataDirectory d = resolveDataDirectory(tmp.path());
    ASSERT_TRUE(d.writable);
    EXPECT_EQ(tmp.entries(), (std::vector<std::string>{"SavedGame.json", "navmesh"}));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.file("navmesh")));
}

}  // namespace
