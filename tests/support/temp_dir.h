#pragma once
// A fresh directory under /tmp for one test, removed with everything in it afterwards, and a
// folder named after the running test.
#include <gtest/gtest.h>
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

/// A folder under the system's temporary one named `prefix`, the process id and the running
/// test, removed first if a crashed run left it. The process id keeps runs of the same test in
/// other build folders apart.
inline std::filesystem::path folderForThisTest(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

/// Forks a child that runs `body(readyFd)`, where the child writes one byte to `readyFd` when it
/// has reached the point to be killed at; the parent then SIGKILLs it there and reaps it. True
/// when the child was killed by the signal (not exited on its own first).
template <class Body>
bool forkAndKillWhenReady(Body body) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(2);  // never reached when the parent kills it first
    }
    close(fds[1]);
    char byte = 0;
    ssize_t n;
    do
        n = read(fds[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    return n == 1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace grit::test
