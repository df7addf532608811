// Finding and checking the persistent-data directory.
#include "engine/platform/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace grit {

namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeDirectory() {
    std::string home = envValue("HOME");
    if (!home.empty()) return home;
    passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

// Permission bits say little (root ignores them, read-only mounts override them): only an
// actual write proves the folder takes files.
bool probeWrite(const std::string& dir, std::string& reason) {
    const std::string probe = files::join(dir, ".write-probe-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = ::write(fd, "x", 1) == 1;
    if (!ok) reason = std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

}  // namespace

DataDirectory resolveDataDirectory(const std::string& override) {
    DataDirectory result;
    if (!override.empty()) {
        result.path = override;
    } else if (std::string xdg = envValue("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        // Relative XDG paths are invalid and ignored, as the base-directory convention says.
        result.path = files::join(xdg, "gritline");
    } else if (std::string home = homeDirectory(); !home.empty()) {
        result.path = files::join(home, ".local/share/gritline");
    } else {
        log::error(
            "No data directory: neither XDG_DATA_HOME nor HOME is set; progress is kept in "
            "memory for this run");
        return result;
    }

    if (!files::makeDirectories(result.path)) {
        log::error("Cannot create data directory " + result.path +
                   "; progress is kept in memory for this run");
        return result;
    }
    std::string reason;
    if (!probeWrite(result.path, reason)) {
        log::error("Data directory " + result.path + " is not writable (" + reason +
                   "); progress is kept in memory for this run");
        return result;
    }
    result.writable = true;
    // Nothing of this run has been written yet: every temporary in the folder (and in its
    // folders, such as the navmesh cache) whose writer is gone is a crash's leftover.
    files::removeLeftoverTemporaries(result.path);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(result.path, ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            files::removeLeftoverTemporaries(entry.path().string());
    return result;
}

}  // namespace grit
