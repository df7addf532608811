#pragma once
// A fresh work folder for a fuzz target's files, in memory when /dev/shm is there (the writers
// sync, and disks are slow), removed when the fuzzer exits.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace grit::fuzz {

inline std::string makeWorkDir(const char* name) {
    static std::string dir;
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    pattern += std::string("/gritline-fuzz-") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return dir;
}

}  // namespace grit::fuzz
