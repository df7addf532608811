// Reading and writing the bundle container: gzip through zlib, ustar by hand.
#include "engine/assets/bundle_archive.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

namespace grit {

namespace {

// Packs named byte strings into a gzip'd ustar archive and reads such archives back, all in
// memory. Reading goes through readArchive: gunzipBounded inflates the data under a size cap, then
// readUstar walks the 512-byte blocks, checks each header and copies the members out. Writing goes
// through writeArchive, which lays out headers and data block by block and ends in gzipBytes. Both
// directions share the field table, headerChecksum and archivePathFault, so a change to one of
// these alters what is written as well as what is accepted. No state is kept between calls.
constexpr size_t kBlock = 512;

// Field offsets and lengths of a ustar header.
struct Field {
    size_t at, len;
};
// Each pair is offset and length, so kSize covers bytes 124 to 135 of a header.
constexpr Field kName{0, 100}, kMode{100, 8}, kUid{108, 8}, kGid{116, 8}, kSize{124, 12},
    kMtime{136, 12}, kChecksum{148, 8}, kType{156, 1}, kMagic{257, 6}, kVersion{263, 2},
    kPrefix{345, 155};

std::string_view field(std::string_view block, Field f) {
    return block.substr(f.at, f.len);
}

// The text of a NUL-padded field; false when bytes other than NUL follow the first NUL.
bool textField(std::string_view raw, std::string& out) {
    // A name may fill its field with no NUL at all, as a 100-byte one does; end is then npos and
    // substr takes the whole field.
    const size_t end = raw.find('\0');
    out.assign(raw.substr(0, end));
    if (end == std::string_view::npos) return true;
    return std::all_of(raw.begin() + static_cast<std::ptrdiff_t>(end), raw.end(),
                       [](char c) { return c == '\0'; });
}

// An octal number field: optional leading spaces, digits, then only NULs and spaces.
std::optional<uint64_t> octalField(std::string_view raw) {
    size_t i = 0;
    while (i < raw.size() && raw[i] == ' ')
        ++i;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++i, ++digits) {
        // Above UINT64_MAX / 8 the next step would wrap; at or below it, value * 8 + 7 still fits.
        if (value > (UINT64_MAX >> 3)) return std::nullopt;
        value = value * 8 + static_cast<uint64_t>(raw[i] - '0');
    }
    // A field of only NULs or spaces gives nullopt, not 0, so a caller that accepts a blank field
    // has to test it with allZero first.
    if (digits == 0) return std::nullopt;
    for (; i < raw.size(); ++i)
        if (raw[i] != '\0' && raw[i] != ' ') return std::nullopt;
    return value;
}

// Adds up the header's bytes as unsigned values, counting the checksum field as eight spaces. The
// result does not depend on what that field holds, so the writer can call this before filling it
// and the reader after.
uint64_t headerChecksum(std::string_view block) {
    uint64_t sum = 0;
    for (size_t i = 0; i < kBlock; ++i)
        sum += (i >= kChecksum.at && i < kChecksum.at + kChecksum.len)
                   ? static_cast<unsigned char>(' ')
                   : static_cast<unsigned char>(block[i]);
    return sum;
}

bool allZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// The words finish a sentence in readUstar, as in "member 'a' at byte 0 is a directory: only
// regular files are allowed". A type without a case shows its byte value: '7' gives "of type 55".
std::string typeName(char type) {
    switch (type) {
        case '1':
            return "a hard link";
        case '2':
            return "a symbolic link";
        case '3':
            return "a character device";
        case '4':
            return "a block device";
        case '5':
            return "a directory";
        case '6':
            return "a FIFO";
        case 'x':
        case 'g':
            return "an extended header";
        case 'L':
        case 'K':
            return "a long-name header";
        default:
            return "of type " + std::to_string(static_cast<unsigned char>(type));
    }
}

// Whole multiples of 1048576 bytes print as MiB, so 16777216 gives "16 MiB", while 1000 gives
// "1000 bytes".
std::string sizeText(size_t bytes) {
    if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Fills the field from its last digit backwards, three bits at a time: 0644 in 8 bytes becomes
// "0000644" and a NUL. The value must fit in len - 1 octal digits.
void putOctal(char* at, size_t len, uint64_t value) {
    // len - 1 digits, zero-padded, then a NUL.
    for (size_t i = len - 1; i-- > 0; value >>= 3)
        at[i] = static_cast<char>('0' + (value & 7));
    at[len - 1] = '\0';
}

}  // namespace

std::string archivePathFault(std::string_view path, size_t maxLength) {
    if (path.empty()) return "an empty path";
    if (path.size() > maxLength)
        return "a path longer than " + std::to_string(maxLength) + " bytes";
    if (path.front() == '/') return "an absolute path";
    for (char c : path) {
        if (c == '\0') return "a NUL in the path";
        if (c == '\\') return "a backslash in the path";
        // The unsigned cast lets bytes from 0x80 up, as in UTF-8 names, pass where char is signed.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "a control character in the path";
    }
    size_t start = 0;
    // The <= gives a trailing slash one more round: for "a/" start reaches 2, the size, and the
    // part found there is empty. For "a" start goes to 2, past the size of 1, and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty()) return "an empty part in the path";
        if (part == "..") return "a '..' in the path";
        if (part == ".") return "a '.' part in the path";
        start = slash + 1;
    }
    return {};
}

std::optional<std::string> gunzipBounded(std::string_view gz, size_t maxBytes, std::string& error) {
    // A gzip file has at least a 10-byte header and an 8-byte trailer. The length test comes first
    // so that gz[0] and gz[1] exist.
    if (gz.size() < 18 || static_cast<unsigned char>(gz[0]) != 0x1f ||
        static_cast<unsigned char>(gz[1]) != 0x8b) {
        error = "not a gzip file";
        return std::nullopt;
    }
    // avail_in is a uInt, so a longer input would be shortened by the cast below.
    if (gz.size() > UINT_MAX) {
        error = "the compressed file is too large";
        return std::nullopt;
    }
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper and check its CRC and length.
    // Once this succeeds, each way out has to call inflateEnd.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        error = "cannot start decompressing";
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    std::string out;
    char chunk[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - z.avail_out;
        // The cap is tested before the append, so out never grows past maxBytes; at most one 64
        // KiB chunk is inflated in vain.
        if (out.size() + produced > maxBytes) {
            inflateEnd(&z);
            error = "it unpacks to more than " + sizeText(maxBytes);
            return std::nullopt;
        }
        out.append(chunk, produced);
    }  // Z_BUF_ERROR with fresh room for output: the input ran out before the end
    const size_t leftover = z.avail_in;
    const char* msg = z.msg;
    inflateEnd(&z);
    if (rc == Z_STREAM_END) {
        // inflate stops at the end of the first gzip stream, so a second stream appended to the
        // file is refused here too.
        if (leftover != 0) {
            error = "bytes follow the end of the compressed data";
            return std::nullopt;
        }
        return out;
    }
    if (rc == Z_BUF_ERROR)
        error = "the compressed data is cut off";
    else
        error = std::string("the compressed data is damaged") +
                (msg ? std::string(" (") + msg + ")" : "");
    return std::nullopt;
}

std::optional<std::vector<ArchiveMember>> readUstar(std::string_view tar,
                                                    const ArchiveLimits& limits,
                                                    std::string& error) {
    std::vector<ArchiveMember> members;
    std::set<std::string, std::less<>> seen;
    size_t total = 0;
    size_t at = 0;
    for (;;) {
        // at never passes tar.size(), because the cut-off check further down covers each step
        // forward, so this subtraction cannot wrap.
        if (tar.size() - at < kBlock) {
            error = "the archive is cut off (no end marker)";
            return std::nullopt;
        }
        const std::string_view block = tar.substr(at, kBlock);
        const std::string where = " at byte " + std::to_string(at);
        // An end block has no magic, so this test comes before the header tests. It also holds the
        // only successful return.
        if (allZero(block)) {
            // The end: a second zero block, then nothing but zeros.
            if (tar.size() - at < 2 * kBlock) {
                error = "the archive is cut off (one end block of two)";
                return std::nullopt;
            }
            if (!allZero(tar.substr(at + kBlock))) {
                error = "data follows the end of the archive";
                return std::nullopt;
            }
            return members;
        }
        std::string name, prefix;
        // Both results are held back until magic and checksum are checked, so a block that is no
        // header is reported as such and not as a bad path.
        const bool nameOk = textField(field(block, kName), name);
        const bool prefixOk = textField(field(block, kPrefix), prefix);
        // The slash between prefix and name is not stored in the header, so it is put back here.
        std::string path = prefix.empty() ? name : prefix + "/" + name;
        std::string label = "member '" + path + "'" + where;
        if (field(block, kMagic) != std::string_view("ustar\0", 6) ||
            field(block, kVersion) != "00") {
            error = "member" + where + " is not a ustar header";
            return std::nullopt;
        }
        const auto checksum = octalField(field(block, kChecksum));
        if (!checksum || *checksum != headerChecksum(block)) {
            error = label + ": the header checksum does not match";
            return std::nullopt;
        }
        if (!nameOk || !prefixOk) {
            error = "member" + where + ": a NUL in the path";
            return std::nullopt;
        }
        if (std::string fault = archivePathFault(path, limits.maxPathLength); !fault.empty()) {
            error = label + ": " + fault;
            return std::nullopt;
        }
        const char type = block[kType.at];
        // Tar marks a regular file with '0' or, in older archives, with a NUL.
        if (type != '0' && type != '\0') {
            error = label + " is " + typeName(type) + ": only regular files are allowed";
            return std::nullopt;
        }
        // Base-256 numbers set the top bit of the first byte. octalField would refuse them as
        // well, but with a less exact message.
        if (static_cast<unsigned char>(block[kSize.at]) & 0x80) {
            error = label + ": a size in base-256 form";
            return std::nullopt;
        }
        const auto size = octalField(field(block, kSize));
        // These values are checked but not used, so a blank field passes. The size gets no such
        // exception, as the position of the next header depends on it.
        for (Field f : {kMode, kUid, kGid, kMtime})
            if (!allZero(field(block, f)) && !octalField(field(block, f))) {
                error = label + ": a header number is not octal";
                return std::nullopt;
            }
        if (!size) {
            error = label + ": the size is not an octal number";
            return std::nullopt;
        }
        // This bounds *size before it enters the sum and the cast to size_t below.
        if (*size > limits.maxMemberBytes) {
            error = label + " is larger than " + sizeText(limits.maxMemberBytes);
            return std::nullopt;
        }
        if (total + *size > limits.maxTotalBytes) {
            error = "the members are larger than " + sizeText(limits.maxTotalBytes) + " together";
            return std::nullopt;
        }
        if (members.size() == limits.maxMembers) {
            error = "more than " + std::to_string(limits.maxMembers) + " members";
            return std::nullopt;
        }
        // Data is padded to whole blocks: 0 bytes take 0, 1 byte takes 512, 513 bytes take 1024.
        const size_t padded = (static_cast<size_t>(*size) + kBlock - 1) / kBlock * kBlock;
        if (tar.size() - at - kBlock < padded) {
            error = label + " is cut off";
            return std::nullopt;
        }
        // The path has passed archivePathFault, so "./a" cannot appear beside "a" and comparing
        // the text is enough. The set takes a copy; path is moved into the member only afterwards.
        if (!seen.insert(path).second) {
            error = label + " appears twice";
            return std::nullopt;
        }
        total += *size;
        members.push_back({std::move(path), std::string(tar.substr(at + kBlock, *size))});
        at += kBlock + padded;
    }
}

std::optional<std::vector<ArchiveMember>> readArchive(std::string_view gz,
                                                      const ArchiveLimits& limits,
                                                      std::string& error) {
    // Headers and padding take at most two blocks a member, plus the end marker.
    const size_t maxTar = limits.maxTotalBytes + (limits.maxMembers + 2) * 2 * kBlock;
    // With the default limits the cap is 67108864 + 1026 * 1024 = 68159488 bytes. It bounds the
    // unpacked size before readUstar applies the limits per member and in total.
    std::optional<std::string> tar = gunzipBounded(gz, maxTar, error);
    if (!tar) return std::nullopt;
    return readUstar(*tar, limits, error);
}

std::optional<std::string> writeArchive(const std::vector<ArchiveMember>& members,
                                        std::string& error) {
    std::string tar;
    for (const ArchiveMember& m : members) {
        if (std::string fault = archivePathFault(m.path); !fault.empty()) {
            error = "'" + m.path + "': " + fault;
            return std::nullopt;
        }
        std::string prefix, name = m.path;
        if (name.size() > kName.len) {
            // Split at a slash so that both halves fit their fields.
            size_t split = std::string::npos;
            // The first slash that fits is taken. It is not stored itself, hence the - 1: a
            // 120-byte path needs a slash at index 19 or later, which leaves at most 100 bytes for
            // the name.
            for (size_t i = 0; i < m.path.size(); ++i)
                if (m.path[i] == '/' && i <= kPrefix.len && m.path.size() - i - 1 <= kName.len) {
                    split = i;
                    break;
                }
            if (split == std::string::npos) {
                error = "'" + m.path + "': ustar cannot hold this path";
                return std::nullopt;
            }
            prefix = m.path.substr(0, split);
            name = m.path.substr(split + 1);
        }
        // Starting from zeros supplies the NUL padding that textField expects after a short name
        // or prefix.
        char block[kBlock] = {};
        std::memcpy(block + kName.at, name.data(), name.size());
        std::memcpy(block + kPrefix.at, prefix.data(), prefix.size());
        putOctal(block + kMode.at, kMode.len, 0644);
        putOctal(block + kUid.at, kUid.len, 0);
        putOctal(block + kGid.at, kGid.len, 0);
        putOctal(block + kSize.at, kSize.len, m.bytes.size());
        putOctal(block + kMtime.at, kMtime.len, 0);
        block[kType.at] = '0';
        // Six bytes, because the literal's closing NUL is part of the magic that readUstar
        // compares.
        std::memcpy(block + kMagic.at, "ustar", 6);
        std::memcpy(block + kVersion.at, "00", 2);
        const uint64_t sum = headerChecksum(std::string_view(block, kBlock));
        // This field is six digits, a NUL and a space. Six digits are enough: the sum is at most
        // 512 * 255 = 130560, below 8^6 = 262144.
        putOctal(block + kChecksum.at, 7, sum);
        block[kChecksum.at + 7] = ' ';
        tar.append(block, kBlock);
        tar += m.bytes;
        // 1000 bytes leave 488 in the last block and get 24 of padding; the outer % turns a full
        // 512 into 0 when the data already ends on a block.
        tar.append((kBlock - m.bytes.size() % kBlock) % kBlock, '\0');
    }
    tar.append(2 * kBlock, '\0');

    return gzipBytes(tar);
}

std::string gzipBytes(std::string_view bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound comes after deflateInit2 because the bound depends on the settings chosen
    // there.
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // The output buffer holds the worst case, so one call finishes the stream.
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace grit
