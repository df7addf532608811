#pragma once
// SHA-256 digests as lowercase hex.
#include <string>
#include <string_view>

namespace grit {

/// SHA-256 of the bytes of `text` (UTF-8), as 64 lower-case hexadecimal characters.
std::string sha256Hex(std::string_view text);

}  // namespace grit
