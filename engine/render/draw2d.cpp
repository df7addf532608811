// The 2D batcher's GL side: one program, one vertex and index upload per list, a draw per command.
#include "engine/render/draw2d.h"

#include <cstddef>
#include <cstdint>

namespace grit::render {

namespace {

// Positions arrive in pixels with y up, the way GL's window coordinates run.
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
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texels below the `uAlphaCut` alpha are dropped, so stencil-only passes cut a sprite mask by
// its shape.
const char* const kFragment = R"(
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

GLenum glFunc(StencilFunc f) {
    switch (f) {
        case StencilFunc::Always:
            return GL_ALWAYS;
        case StencilFunc::Equal:
            return GL_EQUAL;
        case StencilFunc::NotEqual:
            return GL_NOTEQUAL;
    }
    // Reached only for a value outside the enumerators; the test then passes everywhere.
    return GL_ALWAYS;
}

// GL_INCR and GL_DECR saturate rather than wrap, so the 8-bit count stops at 255 and at 0.
GLenum glOp(StencilOp op) {
    switch (op) {
        case StencilOp::Keep:
            return GL_KEEP;
        case StencilOp::Increment:
            return GL_INCR;
        case StencilOp::Decrement:
            return GL_DECR;
    }
    return GL_KEEP;
}

}  // namespace

Draw2D::Draw2D() {
    ok_ = program_.build("2d", kVertex, kFragment);
    // Leaves before any GL object is made; draw and the destructor check the same flag.
    if (!ok_) return;
    uScreen_ = program_.uniform("uScreen");
    uTexture_ = program_.uniform("uTexture");
    uAlphaCut_ = program_.uniform("uAlphaCut");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Bound while the vertex array is current, so the array remembers it. The attribute pointers
    // below likewise capture vbo_, which must already be bound when they are set.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, r)));
    glBindVertexArray(0);
}

Draw2D::~Draw2D() {
    if (!ok_) return;
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
}

// Uploads the whole list once, then walks its commands in order, setting stencil, colour mask and
// texture for each. Order matters, since later commands blend over earlier ones and test the
// stencil values those left.
void Draw2D::draw(const DrawList2D& list, std::span<const GLuint> textures) {
    drawCalls_ = 0;
    // An empty texture span is refused because the fallback below reads entry 0. The counter is
    // already 0 by then.
    if (!ok_ || list.cmds.empty() || textures.empty()) return;
    glViewport(0, 0, list.width, list.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Must come before the stencil clear, which would otherwise be limited to a leftover scissor
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (list.usesStencil) {
        // The clear honours the write mask, so all bits are opened first.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }

    program_.use();
    glUniform2f(uScreen_, static_cast<float>(list.width), static_cast<float>(list.height));
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Respecifies the storage on every call, so the buffer fits a list of any size, unlike a fixed
    // allocation updated in place.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex2D)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    for (const DrawCmd2D& cmd : list.cmds) {
        if (cmd.indexCount == 0) continue;
        // Always with Keep neither rejects nor changes anything, so the stencil test can be off
        // for that command.
        bool stencil = cmd.stencilFunc != StencilFunc::Always || cmd.stencilOp != StencilOp::Keep;
        if (stencil) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(glFunc(cmd.stencilFunc), cmd.stencilRef, 0xFF);
            // With the depth test disabled, fragments that pass the stencil test take the third
            // operation; those that fail it leave the value alone.
            glStencilOp(GL_KEEP, GL_KEEP, glOp(cmd.stencilOp));
            glStencilMask(cmd.stencilOp == StencilOp::Keep ? 0x00 : 0xFF);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        GLboolean c = cmd.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
        // A command without colour writes discards nearly transparent texels, so they do not touch
        // the stencil. Visible commands use 0 and keep every texel.
        glUniform1f(uAlphaCut_, cmd.colorWrite ? 0.0f : 0.01f);
        // An index past the span falls back to the first texture instead of reading out of bounds.
        glBindTexture(GL_TEXTURE_2D, textures[cmd.texture < textures.size() ? cmd.texture : 0]);
        // With a buffer bound, the pointer argument is a byte offset: firstIndex 6 becomes 24, at
        // four bytes per index.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }

    glBindVertexArray(0);
    // Puts the masks back to fully open, since the last command may have left colour or stencil
    // writes off and later passes and clears would inherit that.
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

}  // namespace grit::render
