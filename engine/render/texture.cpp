// Creating and updating GPU textures.
#include "engine/render/texture.h"

#include <utility>

namespace grit::render {

// Needs the owning GL context current, unless the object is empty or moved from, when the id is 0
// and GL is not called.
Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

// Taking the id and leaving 0 keeps two objects from deleting one texture. The source keeps its
// old size and format, so test valid() rather than width() on it.
Texture::Texture(Texture&& o) noexcept
    : id_(std::exchange(o.id_, 0)), width_(o.width_), height_(o.height_), format_(o.format_) {}

Texture& Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteTextures(1, &id_);
        id_ = std::exchange(o.id_, 0);
        width_ = o.width_;
        height_ = o.height_;
        format_ = o.format_;
    }
    return *this;
}

Texture Texture::fromPixels(const uint8_t* pixels, int width, int height, Format format,
                            bool smooth) {
    Texture t;
    // An empty size yields an object with id 0, for which valid() is false and update and
    // setRepeat do nothing.
    if (width <= 0 || height <= 0) return t;
    t.width_ = width;
    t.height_ = height;
    t.format_ = format;
    glGenTextures(1, &t.id_);
    glBindTexture(GL_TEXTURE_2D, t.id_);
    // GL assumes rows padded to 4 bytes by default. A 3 pixel wide Alpha8 image has 3-byte rows,
    // so the second row would be read from offset 4 instead of 3. The setting is context-wide and
    // stays at 1 afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format == Format::Alpha8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
        // The single stored channel is read back as alpha while the colour reads as one: a stored
        // byte of 51 samples as (1, 1, 1, 0.2). The four parameters are set singly because ES 3.0
        // lacks the combined one.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
    }
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so the texture
    // would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// The rectangle must lie inside the size given to fromPixels, since storage is not grown here. The
// texture is left bound to the active unit.
void Texture::update(int x, int y, int width, int height, const uint8_t* pixels) {
    if (!id_ || width <= 0 || height <= 0) return;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height,
                    format_ == Format::Alpha8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void Texture::setRepeat(bool on) {
    if (!id_) return;
    glBindTexture(GL_TEXTURE_2D, id_);
    const GLint mode = on ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace grit::render
