// Path helpers and atomic whole-file reads and writes.
#include "engine/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace grit::files {

namespace {

// Whole-file I/O over POSIX descriptors, plus helpers that split and join paths at '/'. A write
// fills a uniquely named temporary beside the target, syncs it, renames it over the target and
// syncs the directory; only then are leftovers of dead processes swept. Failures come back as
// false or nullopt, and the reader and writer also put errno's text in the caller's error string.
// Calls share two atomics: the test hook and the counter that keeps temporary names apart.
std::atomic<WriteStageHook> g_stageHook{nullptr};
std::atomic<unsigned> g_tempCounter{0};

void reachStage(WriteStage stage) {
    // Loaded once into a local, so a hook cleared by another thread cannot turn null between the
    // test and the call.
    if (WriteStageHook hook = g_stageHook.load()) hook(stage);
}

void setError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " " + path + ": " + std::strerror(err);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One write may take fewer bytes than asked, so the loop advances by what was taken. On failure
// errno is left for the caller's message.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some filesystems cannot sync a directory (EINVAL); the rename is then as durable as it gets.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    // close may overwrite errno, which the caller still reports.
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// Temporary files are "<name>.tmp-<pid>-<n>". Those of a process that no longer runs are what
// a crash left behind; they are never read, and removing them keeps the folder tidy.
void sweepStaleTemps(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = base + ".tmp-";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // For base "a", "a.tmp-12-0" parses as pid 12; a name without digits followed by '-' is
        // left alone.
        if (pid <= 0 || end == name.c_str() + prefix.size() || *end != '-') continue;
        // Another thread of this process may still be writing its temporary.
        if (pid == ::getpid()) continue;
        // Signal 0 only probes. EPERM means the process exists under another user, so only ESRCH
        // allows removal.
        if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
            ::unlink(join(dir, name).c_str());
    }
    ::closedir(d);
}

}  // namespace

void setWriteStageHookForTests(WriteStageHook hook) {
    g_stageHook.store(hook);
}

std::optional<std::string> readText(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot open", path, errno);
        return std::nullopt;
    }
    std::string text;
    struct stat st {};
    // The size is only a reservation hint; the loop below reads until end of file whatever it
    // says.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, "cannot read", path, errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

bool writeTextAtomic(const std::string& path, const std::string& text, std::string* error) {
    const std::string dir = parentDirectory(path);
    const std::string base = baseName(path);
    // An empty path or one ending in '/' names no file. No system call has failed here, so the
    // error code is supplied by hand.
    if (base.empty()) {
        setError(error, "cannot write", path, EISDIR);
        return false;
    }
    const std::string temp = join(dir, base + ".tmp-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(g_tempCounter.fetch_add(1)));
    // O_EXCL refuses a name that already exists instead of writing into that file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, "cannot create", temp, errno);
        return false;
    }
    // Saves errno before the cleanup calls can change it; an fd of -1 means already closed.
    auto fail = [&](const char* what, const std::string& subject) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        setError(error, what, subject, err);
        return false;
    };

    // Five bytes go out as 2 and then 3; empty text still produces an empty file.
    const size_t half = text.size() / 2;
    if (!writeAll(fd, text.data(), half)) return fail("cannot write", temp);
    reachStage(WriteStage::PartWritten);
    if (!writeAll(fd, text.data() + half, text.size() - half)) return fail("cannot write", temp);
    // Must precede the rename, or a power cut could leave the new name pointing at incomplete
    // contents.
    if (::fsync(fd) != 0) return fail("cannot sync", temp);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot close", temp);
    reachStage(WriteStage::Synced);

    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
    reachStage(WriteStage::Renamed);
    // The new name is only durable once the directory entry is on disk too.
    if (!syncDirectory(dir)) {
        // The target already holds the new text here; false means its durability is unconfirmed.
        setError(error, "cannot sync directory", dir, errno);
        return false;
    }
    sweepStaleTemps(dir, base);
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories also returns false for a directory that already existed, so the result is
    // checked separately.
    return std::filesystem::is_directory(path, ec);
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty() || (!b.empty() && b.front() == '/')) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string parentDirectory(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a.txt" the prefix before the slash is empty, so the root is returned explicitly.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace grit::files
