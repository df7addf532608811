#pragma once
// A fresh directory under /tmp for one test, removed with everything in it afterwards.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace grit::test {

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/gritline-platform-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    /// Names of the entries in the directory.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::string path_;
};

/// Reads one byte the child writes when it reached the point to be killed at, then SIGKILLs it
/// and reaps it. True when the child was killed by the signal (not exited on its own first).
inline bool killWhenReady(pid_t child, int readFd) {
    char byte = 0;
    ssize_t n;
    do
        n = read(readFd, &byte, 1);
    while (n < 0 && errno == EINTR);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return n == 1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace grit::test
