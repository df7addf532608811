/*
 * Collects coloured and textured quads as vertices on the CPU and draws them in batches through
 * one shader and a fixed index buffer. The draw methods pick a texture, then append four vertices
 * per quad; a batch goes out when the texture changes, the buffer fills, or scissor or stencil
 * state is about to change. GL state applies to a whole batch, so each such change must flush
 * first, or quads already queued would be drawn under the new state. Drawing belongs between
 * begin, which resets the state, and end, which sends the last batch.
 */
#include "engine/render/canvas2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace grit::render {

namespace {

// Sizes the vertex buffer, the index buffer and the limit in push, which must agree. The 16-bit
// indices cap it at 16384 quads, or 65536 vertices.
constexpr int kMaxQuads = 4096;

// Maps top-left pixel coordinates to clip space and flips y: on a 600-pixel-high target, y = 0
// becomes 1 and y = 600 becomes -1.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Clamping first keeps out-of-range colours from wrapping in the byte. Rounding makes 0.5 become
// 128 rather than 127.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this source file.
const char* const kQuadFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uAlphaCut;
out vec4 outColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    if (c.a < uAlphaCut) discard;
    outColor = c;
}
)";

// Needs a current GL context, as buffers, vertex layout and the white texture are all created
// here.
Canvas2D::Canvas2D() {
    program_.build("canvas", kVertex, kQuadFragmentShader);
    uScreen_ = program_.uniform("uScreen");
    uTexture_ = program_.uniform("uTexture");
    uAlphaCut_ = program_.uniform("uAlphaCut");

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Reserves storage for a full batch without filling it; flush overwrites the front part each
    // time.
    glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (int q = 0; q < kMaxQuads; ++q) {  // 16-bit indices: 4096 quads use 16384 vertices
        // Two triangles share the diagonal from the first to the third corner, matching the order
        // push writes. Quad 1 gives 4, 5, 6 and 4, 6, 7.
        auto b = static_cast<uint16_t>(q * 4);
        for (uint16_t i :
             {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)})
            indices.push_back(i);
    }
    glGenBuffers(1, &ibo_);
    // The vertex array records this binding, so flush only has to bind vao_ to get the indices
    // back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);

    // Solid quads sample this one white texel, so the shader's product is just the vertex colour
    // and no second program is needed.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    vertices_.reserve(kMaxQuads * 4);
}

Canvas2D::~Canvas2D() {
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
}

// Quads still queued from before are dropped, not drawn. The size is kept at 1 or more because the
// vertex shader divides by it.
void Canvas2D::begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    drawCalls_ = 0;
    vertices_.clear();
    texture_ = nullptr;
    scissor_ = false;
    stencilWrite_ = false;
    stencilTest_ = StencilTest::Off;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so coverage accumulates: 0.5 drawn over 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The flush comes first so the last batch still sees its scissor and stencil. Depth writes are
// turned back on because a later depth clear obeys that mask.
void Canvas2D::end() {
    flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

// An invalid texture becomes null before the comparison, so it batches with solid quads. Only the
// pointer is held, so a texture must stay alive until its batch is flushed.
void Canvas2D::use(const Texture* texture) {
    if (texture && !texture->valid()) texture = nullptr;
    if (texture != texture_) {
        flush();
        texture_ = texture;
    }
}

void Canvas2D::push(const Quad& q) {
    // Flushing here keeps the texture and modes, so a run of 4097 quads simply becomes two draw
    // calls.
    if (vertices_.size() + 4 > static_cast<size_t>(kMaxQuads) * 4) flush();
    Vertex v{};
    v.r = toByte(q.color.r);
    v.g = toByte(q.color.g);
    v.b = toByte(q.color.b);
    v.a = toByte(q.color.a);
    const float x0 = q.dst.x, y0 = q.dst.y, x1 = q.dst.x + q.dst.w, y1 = q.dst.y + q.dst.h;
    const float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.w, v1 = q.uv.y + q.uv.h;
    v.x = x0, v.y = y0, v.u = u0, v.v = v0;
    vertices_.push_back(v);
    v.x = x1, v.y = y0, v.u = u1, v.v = v0;
    vertices_.push_back(v);
    v.x = x1, v.y = y1, v.u = u1, v.v = v1;
    vertices_.push_back(v);
    v.x = x0, v.y = y1, v.u = u0, v.v = v1;
    vertices_.push_back(v);
}

void Canvas2D::drawRect(const Rect& dst, const Color& color) {
    use(nullptr);
    push(Quad{dst, {0, 0, 1, 1}, color});
}

void Canvas2D::drawImage(const Texture* texture, const Rect& dst, const Rect& uv,
                         const Color& tint) {
    use(texture);
    push(Quad{dst, uv, tint});
}

void Canvas2D::drawQuads(const Texture* texture, const Quad* quads, int count) {
    use(texture);
    for (int i = 0; i < count; ++i)
        push(quads[i]);
}

void Canvas2D::flush() {
    if (vertices_.empty()) return;
    program_.use();
    glUniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uTexture_, 0);
    // The cut follows the current write mode, which is why the mode may change only after a flush.
    // At 0 no texel is dropped.
    glUniform1f(uAlphaCut_, stencilWrite_ ? 0.5f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->id() : white_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                    vertices_.data());
    // Four vertices stand for six indices: two quads have 8 vertices and draw 12 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT,
                   nullptr);
    glBindVertexArray(0);
    ++drawCalls_;
    vertices_.clear();
}

void Canvas2D::setScissor(const Rect& r) {
    flush();
    scissor_ = true;
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor origin is bottom-left.
    const int x = static_cast<int>(std::floor(r.x));
    const int y = static_cast<int>(std::floor(r.y));
    // Edges round outward so partly covered pixels stay inside: x = 10.5 with width 20 spans 10 to
    // 31, a width of 21. A negative size becomes 0, since glScissor rejects negative ones.
    const int w = std::max(0, static_cast<int>(std::ceil(r.x + r.w)) - x);
    const int h = std::max(0, static_cast<int>(std::ceil(r.y + r.h)) - y);
    // On a 600-pixel-high target, y = 20 with height 50 becomes 530.
    glScissor(x, height_ - (y + h), w, h);
}

void Canvas2D::clearScissor() {
    flush();
    scissor_ = false;
    glDisable(GL_SCISSOR_TEST);
}

// Turns the stencil members into GL state; write mode takes precedence over the test.
void Canvas2D::applyStencil() {
    if (stencilWrite_) {
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, stencilRef_, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        return;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // While testing or off, the stencil mask blocks writes, so drawing cannot alter the mask.
    glStencilMask(0x00);
    if (stencilTest_ == StencilTest::Off) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(stencilTest_ == StencilTest::Equal ? GL_EQUAL : GL_NOTEQUAL, stencilRef_, 0xFF);
}

// Queued quads go out before the flag changes; otherwise they would become part of the mask.
void Canvas2D::beginStencilWrite(uint8_t ref) {
    flush();
    stencilWrite_ = true;
    stencilRef_ = ref;
    applyStencil();
}

void Canvas2D::endStencilWrite() {
    flush();
    stencilWrite_ = false;
    applyStencil();
}

void Canvas2D::setStencilTest(StencilTest test, uint8_t ref) {
    flush();
    stencilTest_ = test;
    stencilRef_ = ref;
    applyStencil();
}

void Canvas2D::clearStencil() {
    flush();
    // glClear obeys both the stencil mask and the scissor, so both are opened to reach the whole
    // buffer. The scissor is then re-enabled with its old rectangle, and applyStencil puts the
    // mask back.
    glStencilMask(0xFF);
    const bool scissor = scissor_;
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    applyStencil();
}

}  // namespace grit::render
