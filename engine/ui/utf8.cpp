// Decoding UTF-8 into code points.
#include "engine/ui/utf8.h"

#include <cstdint>

namespace grit {

// Turns UTF-8 bytes into code points, with kReplacementChar standing in for malformed input; this
// overload returns a new string, while the other clears the caller's string and does the decoding.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // Bytes 0x80 to 0xC1 cannot start a sequence: they are continuation bytes or would only
        // encode values below 0x80.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
        } else {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        // Consume the longest valid prefix; a broken sequence is replaced once.
        size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < len; ++k, ++j) {
            uint8_t c = j < n ? s[j] : 0;
            uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (j >= n || c < l || c > h) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(ok ? cp : kReplacementChar);
        // The byte that broke a sequence is read again, so E2 82 41 gives one replacement and then
        // 'A'.
        i = j;
    }
}

}  // namespace grit
