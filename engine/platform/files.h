#pragma once
// Paths and whole-file text I/O. Writes are atomic: a crash leaves the old or the new file.
#include <optional>
#include <string>

namespace grit::files {

/// Reads a whole file; nullopt (and `error` set when given) when it cannot be read.
std::optional<std::string> readText(const std::string& path, std::string* error = nullptr);
/// Writes through a temporary file in the same directory, fsync, rename over `path` and fsync of
/// the directory. Temporary files left by a crashed writer are never read and are swept later.
bool writeTextAtomic(const std::string& path, const std::string& text,
                     std::string* error = nullptr);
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
