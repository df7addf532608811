/*
 * Compares SHA-256 hex digests with known values, from empty text to a million bytes.
 */
#include "engine/platform/sha256.h"

#include <gtest/gtest.h>

namespace {

TEST(Sha256, MatchesPublishedAndIndependentDigests) {
    struct Case {
        std::string text;
        const char* hex;
    };
    // Padding is the tricky part: the 56-byte text spills into a second 64-byte block, and 1000000
    // bytes fill exactly 15625 blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // UTF-8 bytes are hashed as they are (digest from coreutils sha256sum).
        {"Gr\xc3\xbc\xc3\x9f"
         "e, \xe4\xb8\x96\xe7\x95\x8c \xe2\x9c\x93",
         "0acba958a1368409aa2242a4c87756674fdaf8965c8a79018e9b5d667ff23e9a"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The cut keeps a failure from printing a million letters.
    for (const Case& c : cases)
        EXPECT_EQ(grit::sha256Hex(c.text), c.hex) << c.text.substr(0, 20);
}

}  // namespace
