// Bounded whole-file reads, the content-path rule, atomic writes and path helpers.
#include "engine/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace grit::files {

namespace {

// Null means no hook is installed, which is the normal state.
std::atomic<WriteStageHook> g_stageHook{nullptr};
std::atomic<unsigned> g_tempCounter{0};

void reachStage(WriteStage stage) {
    // Loaded once into a local, so clearing the hook from another thread cannot turn the call into
    // a call through null.
    if (WriteStageHook hook = g_stageHook.load()) hook(stage);
}

// Takes the error number as an argument because cleanup calls made before this one may overwrite
// errno.
void setError(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " " + path + ": " + std::strerror(err);
}

// A path ending in a slash gives an empty name, which writeTextAtomic refuses.
std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write() may accept fewer bytes than asked, so the loop advances until nothing is left. An
// interrupted call is retried, and on other errors errno is left for the caller.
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
    // close() may change errno, and the caller reports the value left by fsync().
    int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// Temporary files are "<name>.tmp-<pid>-<random>". Those of a process that no longer runs are
// what a crash left behind; they are never read, and removing them keeps the folder tidy.
// `base` empty matches every file's temporaries.
int sweepTemporaries(const std::string& dir, const std::string& base, bool includeOwnPid) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    const std::string marker = ".tmp-";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!base.empty() && name.compare(0, base.size(), base) != 0) continue;
        // With a base given, the marker must follow it directly: base "a.json" matches
        // "a.json.tmp-812-…" but not "a.json.bak.tmp-812-…". Without one, the last marker in the
        // name is used.
        size_t at = base.empty() ? name.rfind(marker) : base.size();
        if (at == std::string::npos || at == 0 || name.compare(at, marker.size(), marker) != 0)
            continue;
        const char* digits = name.c_str() + at + marker.size();
        char* end = nullptr;
        long pid = std::strtol(digits, &end, 10);
        // For "a.json.tmp-812-…" strtol reads 812 and stops at the dash. Zero and negative numbers
        // are refused because kill() would take them as process groups.
        if (pid <= 0 || end == digits || *end != '-') continue;
        const bool own = pid == ::getpid();
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is
        // gone; EPERM means it runs under another user, so its file stays.
        if (own ? includeOwnPid : ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            if (::unlink(join(dir, name).c_str()) == 0) ++removed;
        }
    }
    ::closedir(d);
    return removed;
}

std::string randomHex() {
    uint64_t bits = 0;
    // Non-blocking, so a save never waits for the entropy pool.
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        // No entropy yet (very early boot): the counter and the clock still differ per call.
        struct timespec ts {};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        // Seconds fill the upper half and nanoseconds the lower. The counter is mixed into the top
        // 16 bits, so two calls at the same clock reading still differ.
        bits = (static_cast<uint64_t>(ts.tv_sec) << 32) ^ static_cast<uint64_t>(ts.tv_nsec) ^
               (static_cast<uint64_t>(g_tempCounter.fetch_add(1)) << 48);
    }
    // Sixteen hex digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

const char* kindName(FileKind kind) {
    switch (kind) {
        case FileKind::Save:
            return "save file";
        case FileKind::Store:
            return "store";
        case FileKind::Settings:
            return "settings file";
        case FileKind::Recording:
            return "input recording";
        case FileKind::Scene:
            return "scene file";
        case FileKind::Template:
            return "content file";
        case FileKind::Animation:
            return "animation file";
        case FileKind::Sound:
            return "sound file";
        case FileKind::Font:
            return "font file";
        case FileKind::Image:
            return "image file";
        case FileKind::Mesh:
            return "mesh file";
        case FileKind::NavCache:
            return "navmesh cache";
    }
    // Reached only by a value outside the listed kinds.
    return "file";
}

std::string sizeText(size_t bytes) {
    // Whole megabytes are shortened: 67108864 becomes "64 MB", while 1500000 stays "1500000
    // bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string tooLarge(const std::string& path, FileKind kind) {
    return path + ": larger than any " + kindName(kind) + " (over " + sizeText(maxBytes(kind)) +
           ")";
}

}  // namespace

// The hook runs on the writing thread, between the steps of writeTextAtomic.
void setWriteStageHookForTests(WriteStageHook hook) {
    g_stageHook.store(hook);
}

// The limit is inclusive: a file of exactly this size is accepted. readFile applies it to the
// reported size and again to the bytes received.
size_t maxBytes(FileKind kind) {
    constexpr size_t MB = 1u << 20;
    switch (kind) {
        case FileKind::Save:
            return 1 * MB;
        case FileKind::Store:
            return 64 * MB;
        case FileKind::Settings:
            return 1 * MB;
        case FileKind::Recording:
            return 256 * MB;
        case FileKind::Scene:
            return 64 * MB;
        case FileKind::Template:
            return 16 * MB;
        case FileKind::Animation:
            return 16 * MB;
        case FileKind::Sound:
            return 256 * MB;
        case FileKind::Font:
            return 32 * MB;
        case FileKind::Image:
            return 64 * MB;
        case FileKind::Mesh:
            return 256 * MB;
        case FileKind::NavCache:
            return 256 * MB;
    }
    return 1 * MB;
}

std::optional<std::string> readFile(const std::string& path, FileKind kind, std::string* error) {
    // Non-blocking, so opening a FIFO returns at once instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (error) *error = path + ": cannot open (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // Callers build the message before this runs, so the errno text in it is taken before close()
    // can change it.
    auto refuse = [&](std::string why) {
        ::close(fd);
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        return refuse(path + ": cannot read (" + std::strerror(errno) + ")");
    }
    if (!S_ISREG(st.st_mode)) return refuse(path + ": not a regular file");
    const size_t cap = maxBytes(kind);
    // The negative test comes first, because the cast would turn a negative size into a huge one.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > cap)
        return refuse(tooLarge(path, kind));
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(path + ": cannot read (" + std::strerror(errno) + ")");
        }
        if (n == 0) break;
        // The file may grow while it is read; the cap still holds.
        if (text.size() + static_cast<size_t>(n) > cap) return refuse(tooLarge(path, kind));
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// Looks only at metadata and opens nothing. A path where nothing exists also returns true.
bool isReadableRegularFile(const std::string& path, FileKind kind, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = "not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes(kind)) {
        if (error)
            *error = std::string("larger than any ") + kindName(kind) + " (over " +
                     sizeText(maxBytes(kind)) + ")";
        return false;
    }
    return true;
}

// Judges the text alone and never touches the disk; links are dealt with in resolveContentPath.
bool isSafeContentPath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos ||
        p.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Walks the segments between slashes. The last one ends at p.size(), which moves start past
    // the end and stops the loop.
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        // Only a segment that is exactly ".." is refused. In "a/../b" the second segment spans 2
        // to 4 and fails; "a/..b" passes.
        if (p.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
        start = slash + 1;
    }
    return true;
}

// Returns the real path with links resolved, or an empty string when refused.
std::string resolveContentPath(const std::string& root, const std::string& contentPath,
                               std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        return std::string();
    };
    if (!isSafeContentPath(contentPath))
        return refuse("not a content path (absolute, with \"..\" or a backslash)");
    char resolvedRoot[PATH_MAX];
    if (root.empty() || !::realpath(root.c_str(), resolvedRoot))
        return refuse("no content folder at '" + root + "'");
    char resolved[PATH_MAX];
    const std::string joined = join(resolvedRoot, contentPath);
    if (!::realpath(joined.c_str(), resolved)) {
        // Kept before the strings below are built, since that may change errno.
        int err = errno;
        return refuse(err == ENOENT || err == ENOTDIR
                          ? "not found in the content folder"
                          : std::string("cannot be resolved (") + std::strerror(err) + ")");
    }
    // A link may point anywhere; only what ends inside the folder is content.
    const std::string base = resolvedRoot;
    const std::string full = resolved;
    // A matching prefix is not enough: with base "/data/game", the path "/data/game2/x" matches
    // but has '2' where a slash must stand. A base of "/" already ends in one. The folder itself
    // is refused, as full must be longer.
    const bool inside = full.size() > base.size() && full.compare(0, base.size(), base) == 0 &&
                        (base.back() == '/' || full[base.size()] == '/');
    if (!inside) return refuse("leads outside the content folder");
    return full;
}

// Writes a temporary file, syncs it, then renames it over the target, so a reader finds either the
// old content or the new, never a mixture.
bool writeTextAtomic(const std::string& path, const std::string& text, std::string* error) {
    const std::string dir = parentDirectory(path);
    const std::string base = baseName(path);
    if (base.empty()) {
        setError(error, "cannot write", path, EISDIR);
        return false;
    }
    // A random part makes the name unique even where every start gets the same process id.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        // Placed in the target's own directory, because rename() cannot cross filesystems.
        temp = join(dir, base + ".tmp-" + std::to_string(::getpid()) + "-" + randomHex());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses an existing name, and only that case is worth another random name. Other
        // errors would repeat.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        setError(error, "cannot create", temp, errno);
        return false;
    }
    auto fail = [&](const char* what, const std::string& subject) {
        // Saved first, since close() and unlink() below may overwrite it.
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        setError(error, what, subject, err);
        return false;
    };

    // Split in two so the PartWritten stage is reached with an incomplete temporary file.
    const size_t half = text.size() / 2;
    if (!writeAll(fd, text.data(), half)) return fail("cannot write", temp);
    reachStage(WriteStage::PartWritten);
    if (!writeAll(fd, text.data() + half, text.size() - half)) return fail("cannot write", temp);
    // Must come before the rename; otherwise a crash could leave the final name on data that never
    // reached the disk.
    if (::fsync(fd) != 0) return fail("cannot sync", temp);
    int closed = ::close(fd);
    // Cleared before the result is checked, so fail() does not close the descriptor a second time.
    fd = -1;
    if (closed != 0) return fail("cannot close", temp);
    reachStage(WriteStage::Synced);

    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace", path);
    reachStage(WriteStage::Renamed);
    // The new name is only durable once the directory entry is on disk too.
    if (!syncDirectory(dir)) {
        // The new content is already in place here; false means only that its survival after a
        // crash is not assured.
        setError(error, "cannot sync directory", dir, errno);
        return false;
    }
    // Skips this process's own files, as another thread may be in the middle of writing one.
    sweepTemporaries(dir, base, /*includeOwnPid=*/false);
    return true;
}

// Also removes files carrying this process's own id, since an earlier run may have had the same
// one. Call it only while no write into the directory is in progress.
int removeLeftoverTemporaries(const std::string& dir) {
    return sweepTemporaries(dir, std::string(), /*includeOwnPid=*/true);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool remove(const std::string& path) {
    // A file that is already gone counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Decided by the final state, because create_directories also returns false when the directory
    // already existed.
    return std::filesystem::is_directory(path, ec);
}

std::string join(const std::string& a, const std::string& b) {
    // An absolute b replaces a entirely, so join("x", "/y") is "/y".
    if (a.empty() || (!b.empty() && b.front() == '/')) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", so the result can always be
// opened as a directory name.
std::string parentDirectory(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace grit::files
