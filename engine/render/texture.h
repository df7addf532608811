#pragma once
// GPU textures made from pixels in memory. Needs a current GL context.
#include <cstdint>

#include "engine/render/gl.h"

namespace grit::render {

class Texture {
  public:
    enum class Format : uint8_t {
        Rgba8,  ///< 4 bytes per pixel, straight (not premultiplied) alpha
        Alpha8  ///< 1 byte per pixel, sampled as white with that alpha (glyph atlases)
    };
    Texture() = default;
    ~Texture();
    Texture(Texture&& o) noexcept;
    Texture& operator=(Texture&& o) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Rows top to bottom, tightly packed. `smooth` picks linear filtering, else nearest.
    static Texture fromPixels(const uint8_t* pixels, int width, int height,
                              Format format = Format::Rgba8, bool smooth = true);
    /// Replaces a rectangle of pixels (same format, rows tightly packed).
    void update(int x, int y, int width, int height, const uint8_t* pixels);

    /// Tiles outside 0..1 instead of clamping to the edge.
    void setRepeat(bool on);

    GLuint id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    bool valid() const { return id_ != 0; }

  private:
    GLuint id_ = 0;
    int width_ = 0, height_ = 0;
    Format format_ = Format::Rgba8;
};

}  // namespace grit::render
