#pragma once
// RGBA images in memory, PNG files, and reading back what was drawn.
#include <cstdint>
#include <string>
#include <vector>

namespace grit::render {

/// 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                        static_cast<size_t>(x)) *
                       4];
    }
};

/// Writes an 8-bit RGBA PNG. False with `error` set when the file cannot be written.
bool writePng(const std::string& path, const Image& image, std::string& error);
/// Reads an 8-bit RGB or RGBA, non-interlaced PNG (what we write, and what golden images are).
bool readPng(const std::string& path, Image& out, std::string& error);

/// Reads the current framebuffer (default or bound) of this size into `out`, top row first.
void readFramebuffer(int width, int height, Image& out);

}  // namespace grit::render
