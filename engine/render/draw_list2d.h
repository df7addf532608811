#pragma once
// The 2D batcher's list: indexed triangles in screen pixels (origin bottom-left, y up), grouped
// into commands that share a texture slot and stencil state. Built on the CPU (the UI builds it
// headless too) and drawn by Draw2D; quads and fans alike.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

namespace grit::render {

struct Vertex2D {
    float x, y;  // screen pixels, y up
    float u, v;  // v = 0 at the top row of the image
    uint8_t r, g, b, a;
};

Vertex2D makeVertex(Vec2 p, Vec2 uv, Color c);

enum class StencilFunc : uint8_t { Always, Equal, NotEqual };
enum class StencilOp : uint8_t { Keep, Increment, Decrement };

/// A run of indexed triangles sharing texture slot and stencil state. Slot 0 is white.
struct DrawCmd2D {
    uint32_t texture = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    StencilFunc stencilFunc = StencilFunc::Always;
    StencilOp stencilOp = StencilOp::Keep;
    uint8_t stencilRef = 0;
    bool colorWrite = true;
};

/// Everything drawn in 2D this frame, in order.
struct DrawList2D {
    int width = 0, height = 0;  // screen pixels
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd2D> cmds;
    /// True when some command reads or writes the stencil buffer.
    bool usesStencil = false;

    void clear();
    /// Starts (or continues) a command with this state and appends a quad.
    void addQuad(uint32_t tex, const Rect2& r, const Rect2& uv, Color c);
    /// Appends triangles (three indices each, relative to `base`) with the current state.
    void beginTriangles(uint32_t tex, uint32_t& base);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    /// Sets the stencil state used by the following primitives.
    void setStencil(StencilFunc f, StencilOp op, uint8_t ref, bool colorWrite);

  private:
    void ensureCmd(uint32_t tex);
    StencilFunc func_ = StencilFunc::Always;
    StencilOp op_ = StencilOp::Keep;
    uint8_t ref_ = 0;
    bool colorWrite_ = true;
};

}  // namespace grit::render
