#pragma once
// The container of a scene bundle: a gzip'd ustar archive, read in memory and never extracted.
// Reading is strict: regular members only, canonical relative paths, no duplicates, sizes and
// counts within limits, and a complete archive (a cut-off file is an error, not a shorter one).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grit {

struct ArchiveLimits {
    size_t maxMembers = 1024;
    size_t maxMemberBytes = size_t{16} << 20;
    /// The members' bytes together.
    size_t maxTotalBytes = size_t{64} << 20;
    size_t maxPathLength = 255;
};

struct ArchiveMember {
    std::string path;
    std::string bytes;
};

/// A member path as bundles allow it: relative, '/'-separated, no empty, "." or ".." part, no
/// backslash, NUL or other control character, at most `maxLength` bytes. Empty when allowed,
/// otherwise why not.
std::string archivePathFault(std::string_view path, size_t maxLength = 255);

/// Inflates a gzip stream, refusing one that unpacks beyond `maxBytes`, is cut off or has bytes
/// after its end.
std::optional<std::string> gunzipBounded(std::string_view gz, size_t maxBytes, std::string& error);

/// The members of a ustar archive, in archive order. nullopt and `error` naming the member (and
/// its byte offset) on the first fault.
std::optional<std::vector<ArchiveMember>> readUstar(std::string_view tar,
                                                    const ArchiveLimits& limits,
                                                    std::string& error);

/// gunzipBounded, then readUstar.
std::optional<std::vector<ArchiveMember>> readArchive(std::string_view gz,
                                                      const ArchiveLimits& limits,
                                                      std::string& error);

/// Compresses bytes as one gzip stream (no name, no time: the same bytes for the same input).
std::string gzipBytes(std::string_view bytes);

/// A gzip'd ustar archive of `members` in the given order, the same bytes for the same input
/// (times, owners and modes fixed). nullopt and `error` for a path archivePathFault refuses or
/// that ustar cannot hold.
std::optional<std::string> writeArchive(const std::vector<ArchiveMember>& members,
                                        std::string& error);

}  // namespace grit
