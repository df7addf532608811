#pragma once
// Paths and whole-file I/O for every loader of the engine and the game. Reads are bounded
// (regular files only, a size cap per kind of file); writes are atomic (a crash leaves the old
// or the new file); content paths follow one rule that keeps them inside the content folder.
#include <cstddef>
#include <optional>
#include <string>

namespace grit::files {

/// What a file holds; each kind has a size cap far above anything the game writes or ships,
/// so a hostile or broken file cannot fill memory.
enum class FileKind {
    Save,       ///< the save record
    Store,      ///< the key-value store's database (opened by SQLite; only checked here)
    Settings,   ///< small settings files: input map, rebinding file, physics settings
    Recording,  ///< recorded input
    Scene,      ///< scene files, shipped or downloaded
    Template,   ///< templates and other small content JSON (voice sets)
    Animation,  ///< animation clips and controllers
    Sound,
    Font,
    Image,
    Mesh,
    NavCache,  ///< a baked navmesh
};
/// The size cap of a kind, in bytes.
size_t maxBytes(FileKind kind);

/// Reads a whole file in one pass. Refuses, with nullopt and `error` naming the file and the
/// reason, anything that is not a regular file once opened (a FIFO, a device, a directory: none
/// is ever waited on or read without end) and anything larger than the kind's cap.
std::optional<std::string> readFile(const std::string& path, FileKind kind,
                                    std::string* error = nullptr);

/// Checks what is at `path` without opening it: true when absent or a regular file within the
/// kind's cap (following links); otherwise false with `error` saying why. For files another
/// library opens itself (the store's database).
bool isReadableRegularFile(const std::string& path, FileKind kind, std::string* error = nullptr);

/// The content-path rule, one for every loader: `contentPath` is relative, has no ".." part,
/// backslash or NUL, and once every link is followed the file lies inside `root` (itself
/// resolved). Returns the resolved absolute path, or "" with `error` saying why (a missing file
/// too; the path itself is left for the caller to name).
std::string resolveContentPath(const std::string& root, const std::string& contentPath,
                               std::string* error = nullptr);
/// The lexical half of the rule alone (no file system access).
bool isSafeContentPath(const std::string& contentPath);

/// Writes through a uniquely named temporary file in the same directory
/// ("<name>.tmp-<pid>-<random>", created exclusively, retried on a clash), fsync, rename over
/// `path` and fsync of the directory. Temporaries of dead processes are swept after a write.
bool writeTextAtomic(const std::string& path, const std::string& text,
                     std::string* error = nullptr);
/// Removes the temporaries that writers which are no longer running left in `dir`, whatever
/// their process id: at start-up a temporary named with this process's own id was left by an
/// earlier run that had the same id (containers give every start the same one). Call it before
/// this process writes into `dir`. Returns how many were removed.
int removeLeftoverTemporaries(const std::string& dir);

bool exists(const std::string& path);
/// Removes a file; true when it is gone afterwards (an absent file counts).
bool remove(const std::string& path);
/// Creates the directory and its parents; true when it exists afterwards.
bool makeDirectories(const std::string& path);
/// `b` below `a` ("a/b"); `b` alone when `a` is empty or `b` is absolute.
std::string join(const std::string& a, const std::string& b);
/// The folder part of `path` ("." when it has none).
std::string parentDirectory(const std::string& path);

/// Points of writeTextAtomic where a test may stop the writing process.
enum class WriteStage {
    PartWritten,  ///< the temporary file holds the first half of the text
    Synced,       ///< the temporary file is complete and synced, not yet renamed
    Renamed,      ///< the rename is done, the directory not yet synced
};
/// Test seam: called at each stage of every atomic write (nullptr turns it off).
using WriteStageHook = void (*)(WriteStage stage);
void setWriteStageHookForTests(WriteStageHook hook);

}  // namespace grit::files
