#pragma once
// UTF-8 to code points. Every malformed sequence becomes one U+FFFD, so bad text still shows
// where it is broken.
#include <string>
#include <string_view>

namespace grit {

constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string decodeUtf8(std::string_view text);
void decodeUtf8(std::string_view text, std::u32string& out);

}  // namespace grit
