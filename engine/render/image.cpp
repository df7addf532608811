// PNG reading and writing, and reading back the framebuffer.
#include "engine/render/image.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/core/files.h"
#include "engine/render/gl.h"

namespace grit::render {

namespace {

// Converts between Image and PNG files, and copies the framebuffer into an Image. writePng puts a
// filter byte before each row, compresses the rows with zlib and wraps the result in chunks.
// readPng goes the other way: it gathers the compressed chunks, inflates them in one go, then
// undoes the row filters, each row needing the decoded one above it. Both sides keep rows top
// first, which is why readFramebuffer flips what GL returns.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The checksum covers the type and the data but not the length, so start is taken after the length
// has been written.
void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    put32(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left, above and above-left lies closest to a + b - c. For 50, 60 and 52 the
// estimate is 58, the distances are 8, 2 and 6, and the result is 60. Ties must go to a, then b,
// then c, or decoded rows would differ from what the encoder meant.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string& error) {
    // A pixel buffer longer than width * height * 4 is accepted and its tail ignored; a shorter
    // one would be read past its end.
    if (image.empty() || image.pixels.size() < size_t(image.width) * size_t(image.height) * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw;
    // One extra byte per row for the filter type: a 2x2 picture takes 2 * (8 + 1) = 18 bytes.
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        const uint8_t* row = image.pixels.data() + stride * static_cast<size_t>(y);
        raw.insert(raw.end(), row, row + stride);
    }
    // Goes in as the room available and comes back as the bytes used, so the IDAT chunk below
    // takes packedSize and not packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        error = "cannot compress the picture for " + path;
        return false;
    }
    std::vector<uint8_t> png(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(image.width));
    put32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
    chunk(png, "IHDR", header.data(), header.size());
    chunk(png, "IDAT", packed.data(), packedSize);
    chunk(png, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, since buffered data may only fail to reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

// `out` is first touched once the data has inflated to the exact size, so earlier failures leave
// it as it was. A bad row filter is found later, when `out` already holds the rows decoded so far.
bool readPng(const std::string& path, Image& out, std::string& error) {
    std::optional<std::string> bytes = files::readFile(path, files::FileKind::Image, &error);
    if (!bytes) {
        error = "cannot read " + error;
        return false;
    }
    const std::vector<uint8_t> data(bytes->begin(), bytes->end());
    auto fail = [&](const char* why) {
        error = path + ": " + why;
        return false;
    };
    if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
        return fail("not a PNG file");
    size_t pos = 8;
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> packed;
    bool ended = false;
    // Twelve bytes is the smallest chunk: length, type and checksum with an empty body.
    while (pos + 12 <= data.size()) {
        const uint32_t len = get32(&data[pos]);
        // Written as a subtraction so that a huge length cannot wrap round; the loop condition
        // guarantees at least 12 bytes remain.
        if (len > data.size() - pos - 12) return fail("truncated chunk");
        const char* type = reinterpret_cast<const char*>(&data[pos + 4]);
        const uint8_t* body = &data[pos + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len < 13) return fail("bad header");
            width = static_cast<int>(get32(body));
            height = static_cast<int>(get32(body + 4));
            if (body[8] != 8 || (body[9] != 6 && body[9] != 2) || body[12] != 0)
                return fail("only 8-bit RGB/RGBA non-interlaced PNGs are read");
            channels = body[9] == 6 ? 4 : 3;
            // A size above the int range turns negative in the cast and is refused here as well.
            // The upper limit keeps the buffers below to about 1 GiB each.
            if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
                return fail("bad picture size");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split over several IDAT chunks, so the pieces are
            // joined before inflating.
            packed.insert(packed.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        pos += 12 + len;
    }
    // channels is still 0 when no header chunk was seen.
    if (!ended || channels == 0) return fail("truncated file");
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size())
        return fail("corrupt picture data");
    out.width = width;
    out.height = height;
    // Filling with 255 makes RGB pictures opaque, as the copy below writes just three channels for
    // them.
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    // The row above the first one counts as all zeros.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    const int bpp = channels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (stride + 1)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left, b the byte above, and c the one
            // above-left. Left of the first pixel both a and c are 0.
            int a = i >= size_t(bpp) ? cur[i - size_t(bpp)] : 0;
            int b = prev[i];
            int c = i >= size_t(bpp) ? prev[i - size_t(bpp)] : 0;
            int x = line[1 + i];
            switch (filter) {
                case 0:
                    break;
                case 1:
                    x += a;
                    break;
                case 2:
                    x += b;
                    break;
                case 3:
                    x += (a + b) / 2;
                    break;
                case 4:
                    x += paeth(a, b, c);
                    break;
                default:
                    return fail("bad row filter");
            }
            // The cast keeps the sum modulo 256, as the filters require: 200 + 100 is stored as
            // 44.
            cur[i] = static_cast<uint8_t>(x);
        }
        uint8_t* dst = &out.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 4];
        for (int px = 0; px < width; ++px)
            for (int ch = 0; ch < channels; ++ch)
                dst[px * 4 + ch] = cur[static_cast<size_t>(px * channels + ch)];
        // The finished row becomes the row above. The old buffer can be reused uncleared, since
        // cur[i - bpp] is rewritten before it is read.
        std::swap(prev, cur);
    }
    return true;
}

void readFramebuffer(int width, int height, Image& out) {
    out.width = width;
    out.height = height;
    const size_t stride = static_cast<size_t>(width) * 4;
    out.pixels.resize(stride * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // GL rows run bottom-up.
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in; with height 5, rows 0 and 4 then 1 and 3 change places and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = out.pixels.data() + stride * static_cast<size_t>(y);
        uint8_t* b = out.pixels.data() + stride * static_cast<size_t>(height - 1 - y);
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

}  // namespace grit::render
