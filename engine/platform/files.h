#pragma once
// Paths and whole-file text I/O. Writes are atomic: a crash leaves the old or the new file.
#include <optional>
#include <string>

namespace grit::files {

/// Reads a whole file; nullopt (and `error` set when given) when it cannot be read.
std::optional<std::string> readText(const std::string& path, std::string* error = nullptr);
/// Writes through a temporary file, fsync, rename and fsync of the directory.
bool writeTextAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);
bool exists(const std::string& path);
bool remove(const std::string& path);
/// Creates the directory and its parents; true when it exists afterwards.
bool makeDirectories(const std::string& path);
std::string join(const std::string& a, const std::string& b);

}  // namespace grit::files
