// Building the 2D batcher's list: commands split where texture or stencil state changes.
#include "engine/render/draw_list2d.h"

namespace grit::render {

// Packs quads and triangles into shared vertex and index arrays, cut into commands that each cover
// one contiguous run of indices. setStencil only records state; when geometry arrives, ensureCmd
// compares that state and the texture with the last command and opens a new one on any difference.
// Triangles therefore need a beginTriangles call first, which settles the command and hands back
// the base index.
static uint8_t toByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

Vertex2D makeVertex(Vec2 p, Vec2 uv, Color c) {
    return {p.x, p.y, uv.x, uv.y, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

void DrawList2D::clear() {
    vertices.clear();
    indices.clear();
    cmds.clear();
    usesStencil = false;
    func_ = StencilFunc::Always;
    op_ = StencilOp::Keep;
    ref_ = 0;
    colorWrite_ = true;
}

void DrawList2D::setStencil(StencilFunc f, StencilOp op, uint8_t ref, bool colorWrite) {
    func_ = f;
    op_ = op;
    ref_ = ref;
    colorWrite_ = colorWrite;
    // Sticky until clear(): going back to Always and Keep does not unset it, since earlier
    // commands may still need the stencil buffer.
    if (f != StencilFunc::Always || op != StencilOp::Keep) usesStencil = true;
}

void DrawList2D::ensureCmd(uint32_t tex) {
    if (!cmds.empty()) {
        const DrawCmd2D& last = cmds.back();
        if (last.texture == tex && last.stencilFunc == func_ && last.stencilOp == op_ &&
            last.stencilRef == ref_ && last.colorWrite == colorWrite_)
            return;
    }
    DrawCmd2D cmd;
    cmd.texture = tex;
    // Later triangles append from here, so the run stays contiguous as long as only the last
    // command grows.
    cmd.firstIndex = static_cast<uint32_t>(indices.size());
    cmd.stencilFunc = func_;
    cmd.stencilOp = op_;
    cmd.stencilRef = ref_;
    cmd.colorWrite = colorWrite_;
    cmds.push_back(cmd);
}

void DrawList2D::addQuad(uint32_t tex, const Rect2& r, const Rect2& uv, Color c) {
    uint32_t base = 0;
    beginTriangles(tex, base);
    // uv.min is the top-left texel corner: v grows downwards in the image.
    vertices.push_back(makeVertex({r.min.x, r.min.y}, {uv.min.x, uv.max.y}, c));
    vertices.push_back(makeVertex({r.max.x, r.min.y}, {uv.max.x, uv.max.y}, c));
    vertices.push_back(makeVertex({r.max.x, r.max.y}, {uv.max.x, uv.min.y}, c));
    vertices.push_back(makeVertex({r.min.x, r.max.y}, {uv.min.x, uv.min.y}, c));
    addTriangle(base, base + 1, base + 2);
    addTriangle(base, base + 2, base + 3);
}

void DrawList2D::beginTriangles(uint32_t tex, uint32_t& base) {
    ensureCmd(tex);
    base = static_cast<uint32_t>(vertices.size());
}

// Indices are stored as given, so the caller adds base itself, as addQuad does. There must already
// be a command, because its count is raised here.
void DrawList2D::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
    cmds.back().indexCount += 3;
}

}  // namespace grit::render
