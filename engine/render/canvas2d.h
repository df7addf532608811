#pragma once
// 2D drawing on top of the 3D frame, for the UI and debug overlays.
//
// Coordinates are pixels of the target, origin at the top-left, y down. Quads are batched: one
// draw call per run of quads sharing a texture and state; changing texture, scissor or stencil
// mode flushes. Usage, once per frame after the 3D pass:
//
//     canvas.begin(width, height);
//     canvas.drawRect({10, 10, 200, 40}, Color(0, 0, 0, 0.5f));
//     canvas.drawImage(atlas, dst, uvRect, tint);     // glyphs: an Alpha8 atlas texture
//     canvas.setScissor({0, 0, 100, 100});            // clip following quads
//     canvas.beginStencilWrite(1);                    // following quads mark stencil value 1
//     ...mask quads...
//     canvas.setStencilTest(StencilTest::NotEqual, 1);  // draw only where the mask is not
//     ...
//     canvas.end();
//
// Textures are straight-alpha RGBA or alpha-only (see Texture). Needs a current GL context.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/render/gl.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace grit::render {

/// Fragment shader of textured, tinted 2D quads (pixel-space vertices with uv and colour). Texels
/// below the `uAlphaCut` alpha are dropped, so stencil-only passes cut a sprite mask by its shape.
extern const char* const kQuadFragmentShader;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

/// One quad: destination corners, texture coordinates (0..1, v down), colour (multiplies texture).
struct Quad {
    Rect dst;
    Rect uv{0, 0, 1, 1};
    Color color = Color::white();
};

enum class StencilTest : uint8_t { Off, Equal, NotEqual };

class Canvas2D {
  public:
    Canvas2D();
    ~Canvas2D();
    Canvas2D(const Canvas2D&) = delete;
    Canvas2D& operator=(const Canvas2D&) = delete;

    /// Starts drawing onto a target of this size; resets scissor and stencil modes.
    void begin(int width, int height);
    /// Flushes the last batch.
    void end();

    /// Solid colour.
    void drawRect(const Rect& dst, const Color& color);
    /// Textured and tinted; `texture` null draws solid.
    void drawImage(const Texture* texture, const Rect& dst, const Rect& uv = {0, 0, 1, 1},
                   const Color& tint = Color::white());
    /// Many quads with one texture (glyph runs).
    void drawQuads(const Texture* texture, const Quad* quads, int count);

    /// Clips following quads to `r` (pixels, top-left origin); `clearScissor` ends it.
    void setScissor(const Rect& r);
    void clearScissor();

    /// Following quads write `ref` into the stencil where their texture alpha is at least 0.5,
    /// and draw no colour. `endStencilWrite` returns to colour drawing.
    void beginStencilWrite(uint8_t ref);
    void endStencilWrite();
    /// Following quads draw only where the stencil compares to `ref` as asked.
    void setStencilTest(StencilTest test, uint8_t ref = 1);
    /// Sets the whole stencil buffer to 0.
    void clearStencil();

    /// Draw calls issued since `begin`.
    int drawCalls() const { return drawCalls_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    void use(const Texture* texture);
    void push(const Quad& q);
    void flush();
    void applyStencil();

    Program program_;
    GLint uScreen_ = -1, uTexture_ = -1, uAlphaCut_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint white_ = 0;
    std::vector<Vertex> vertices_;
    const Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    int drawCalls_ = 0;
    bool scissor_ = false;
    bool stencilWrite_ = false;
    uint8_t stencilRef_ = 0;
    StencilTest stencilTest_ = StencilTest::Off;
};

}  // namespace grit::render
