// The bundle container: archives written and read back, and every kind of member, path, size
// and damage the reader must refuse, each with an error naming the fault.
#include "engine/assets/bundle_archive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace grit {
namespace {

// Writes the checksum of the header at `at` after its fields were changed.
void fixChecksum(std::string& tar, size_t at) {
    // The sum is defined with its own eight bytes read as spaces, so they are blanked first; an
    // old checksum left there would be added in.
    std::memset(tar.data() + at + 148, ' ', 8);
    unsigned sum = 0;
    for (size_t i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(tar[at + i]);
    // Six octal digits are enough, as 512 bytes of 255 give 130560, which is 377000 in octal. The
    // digits and their NUL take seven bytes, and the eighth stays the space set above.
    std::snprintf(tar.data() + at + 148, 8, "%06o", sum);
}

// One ustar header block with a correct checksum.
std::string header(const std::string& name, char type = '0', size_t size = 0,
                   const std::string& prefix = "") {
    std::string b(512, '\0');
    // Copies by length and not up to a NUL, so a name holding one reaches the reader whole. A name
    // over 100 bytes is cut.
    std::memcpy(b.data(), name.data(), std::min<size_t>(name.size(), 100));
    std::memcpy(b.data() + 345, prefix.data(), std::min<size_t>(prefix.size(), 155));
    std::snprintf(b.data() + 100, 8, "%07o", 0644);
    std::snprintf(b.data() + 108, 8, "%07o", 0);
    std::snprintf(b.data() + 116, 8, "%07o", 0);
    // The size is text, eleven octal digits and a NUL: 600 bytes are written as 00000001130.
    std::snprintf(b.data() + 124, 12, "%011zo", size);
    std::snprintf(b.data() + 136, 12, "%011o", 0);
    b[156] = type;
    // The literal is in two pieces because a \0 followed directly by 00 would be read as one octal
    // escape, and the version digits would be lost.
    std::memcpy(b.data() + 257,
                "ustar\0"
                "00",
                8);
    // Has to come last, since the sum covers all the fields above.
    fixChecksum(b, 0);
    return b;
}

// Header and data, padded with zeros to a whole block. The outer modulo drops the padding where
// none is due: 600 bytes get 424 more, while 0 or 512 get none.
std::string member(const std::string& name, const std::string& bytes, char type = '0') {
    std::string out = header(name, type, bytes.size()) + bytes;
    out.append((512 - bytes.size() % 512) % 512, '\0');
    return out;
}

const std::string kEnd(1024, '\0');

// The error of a refused archive. An accepted one gives a text that no refusal case expects, so
// such a case fails and shows it.
std::string readError(const std::string& tar, const ArchiveLimits& limits = {}) {
    std::string error;
    if (readUstar(tar, limits, error)) return "(accepted)";
    return error;
}

TEST(BundleArchive, WritesAndReadsMembersInOrderAndAlwaysTheSameBytes) {
    // These 216 bytes are too long for the name field, so the writer has to split at the slash:
    // 120 bytes go to the prefix (at most 155) and 95 to the name (at most 100).
    const std::string longPath = std::string(120, 'd') + "/" + std::string(90, 'f') + ".json";
    std::string binary(700, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    const std::vector<ArchiveMember> members = {{"bundle.json", "{}"},
                                                {"scenes/B.json", "b"},
                                                {"empty.txt", ""},
                                                {"sounds/x.wav", binary},
                                                {longPath, "deep"}};
    std::string error;
    const auto gz = writeArchive(members, error);
    ASSERT_TRUE(gz) << error;
    EXPECT_EQ(*writeArchive(members, error), *gz);

    const auto back = readArchive(*gz, {}, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->size(), members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ((*back)[i].path, members[i].path);
        EXPECT_EQ((*back)[i].bytes, members[i].bytes);
    }
    EXPECT_FALSE(writeArchive({{"../x", ""}}, error));
    EXPECT_FALSE(writeArchive({{std::string(200, 'n'), ""}}, error)) << "no slash to split at";
}

TEST(BundleArchive, RefusesMembersThatAreNotPlainFilesAtPlainPaths) {
    struct Case {
        const char* name;
        std::string tar;
        const char* error;
    };
    // The duplicate is at byte 1024 because the first member fills a header block and a padded
    // data block. 'scenes/' fails on its path before its type is looked at, hence the second
    // directory row without the slash.
    const Case cases[] = {
        {"absolute", member("/etc/passwd", "x") + kEnd, "an absolute path"},
        {"parent", member("scenes/../../x", "x") + kEnd, "a '..' in the path"},
        {"backslash", member("scenes\\x.json", "x") + kEnd, "a backslash"},
        {"nul", member(std::string("a\0b", 3), "x") + kEnd, "a NUL in the path"},
        {"empty_part", member("a//b", "x") + kEnd, "an empty part"},
        {"dot_part", member("./a", "x") + kEnd, "a '.' part"},
        {"control", member("a\nb", "x") + kEnd, "a control character"},
        {"prefix_parent", header("x.json", '0', 0, "..") + kEnd, "a '..' in the path"},
        {"duplicate", member("a", "1") + member("a", "2") + kEnd,
         "member 'a' at byte 1024 appears twice"},
        {"symlink", member("link", "", '2') + kEnd, "'link' at byte 0 is a symbolic link"},
        {"hard_link", member("hard", "", '1') + kEnd, "is a hard link"},
        {"directory", member("scenes/", "", '5') + kEnd, "an empty part"},
        {"directory_no_slash", member("scenes", "", '5') + kEnd, "is a directory"},
        {"fifo", member("pipe", "", '6') + kEnd, "is a FIFO"},
        {"pax", member("PaxHeader", "30 path=x\n", 'x') + kEnd, "is an extended header"},
        {"gnu_long_name", member("././@LongLink", "x", 'L') + kEnd, "a '.' part"},
    };
    for (const Case& c : cases) {
        const std::string error = readError(c.tar);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(BundleArchive, RefusesDamagedArchivesAndOnesBeyondTheLimits) {
    std::string badSum = member("a", "x") + kEnd;
    badSum[0] = 'b';
    // The checksum is left stale here too, so this one is refused for its magic only if that is
    // judged before the sum.
    std::string notUstar = member("a", "x") + kEnd;
    std::memcpy(notUstar.data() + 257, "gnutar", 6);
    // A set top bit in the first size byte marks a binary number. The checksum is redone so that
    // the reader gets as far as the size.
    std::string base256 = header("a", '0', 0) + kEnd;
    base256[124] = static_cast<char>(0x80);
    fixChecksum(base256, 0);
    std::string textSize = header("a") + kEnd;
    std::memcpy(textSize.data() + 124, "12x", 3);
    fixChecksum(textSize, 0);
    const std::string full = member("a", std::string(600, 'z')) + kEnd;
    // Each limit is broken alone: 101 bytes exceed the member limit but not the total, two members
    // of 80 exceed only the total with their 160, and three empty ones only the count.
    ArchiveLimits tight;
    tight.maxMembers = 2;
    tight.maxMemberBytes = 100;
    tight.maxTotalBytes = 150;
    struct Case {
        const char* name;
        std::string tar;
        const char* error;
        ArchiveLimits limits;
    };
    const Case cases[] = {
        {"checksum", badSum, "the header checksum does not match", {}},
        {"not_ustar", notUstar, "is not a ustar header", {}},
        {"base256", base256, "a size in base-256 form", {}},
        {"size_not_octal", textSize, "the size is not an octal number", {}},
        {"cut_in_member", full.substr(0, 800), "member 'a' at byte 0 is cut off", {}},
        {"no_end", member("a", "x"), "cut off (no end marker)", {}},
        {"one_end_block", member("a", "x") + std::string(512, '\0'), "one end block of two", {}},
        {"after_end", member("a", "x") + kEnd + "junk", "data follows the end", {}},
        {"empty", "", "cut off (no end marker)", {}},
        {"member_too_big", member("a", std::string(101, 'z')) + kEnd,
         "member 'a' at byte 0 is larger than 100 bytes", tight},
        {"total_too_big",
         member("a", std::string(80, 'z')) + member("b", std::string(80, 'z')) + kEnd,
         "larger than 150 bytes together", tight},
        {"too_many", member("a", "") + member("b", "") + member("c", "") + kEnd,
         "more than 2 members", tight},
        {"long_path", member(std::string(40, 'p'), "") + kEnd, "longer than 30 bytes",
         ArchiveLimits{.maxPathLength = 30}},
    };
    for (const Case& c : cases) {
        const std::string error = readError(c.tar, c.limits);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    // A member of exactly the limit still passes.
    EXPECT_EQ(readError(member("a", std::string(100, 'z')) + kEnd, tight), "(accepted)");
}

TEST(BundleArchive, RefusesCompressedDataThatIsNotOneWholeGzipStream) {
    std::string error;
    std::string noise(5000, '\0');
    // A fixed seed gives the same noise on each run. Noise hardly compresses, so the stream stays
    // long enough to be halved or overwritten from byte 10 to 50.
    uint32_t seed = 12345;
    for (char& c : noise)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const auto gz = writeArchive({{"a", noise}}, error);
    ASSERT_TRUE(gz);
    const auto bomb = writeArchive({{"zeros", std::string(size_t{4} << 20, '\0')}}, error);
    ASSERT_TRUE(bomb);
    // Makes sure the compressed size is far below the 1 MiB limit, so only the unpacked 4 MiB can
    // cause the refusal.
    ASSERT_LT(bomb->size(), 20000u);
    ArchiveLimits limits;
    limits.maxTotalBytes = size_t{1} << 20;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"html", "<html><body>502 Bad Gateway</body></html>", "not a gzip file"},
        {"empty", "", "not a gzip file"},
        {"cut", gz->substr(0, gz->size() / 2), "the compressed data is cut off"},
        {"trailing", *gz + "more", "bytes follow the end of the compressed data"},
        {"damaged", gz->substr(0, 10) + std::string(40, '\x55') + gz->substr(50), "damaged"},
        {"bomb", *bomb, "unpacks to more than"},
    };
    for (const Case& c : cases) {
        // An earlier row's message must not satisfy this one.
        error.clear();
        EXPECT_FALSE(readArchive(c.bytes, limits, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace grit
