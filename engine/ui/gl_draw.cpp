#include "engine/ui/gl_draw.h"

#include <cstddef>

#include "engine/render/canvas2d.h"
#include "engine/render/gl.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace grit {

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

GLenum glFunc(StencilFunc f) {
    switch (f) {
        case StencilFunc::Always:
            return GL_ALWAYS;
        case StencilFunc::Equal:
            return GL_EQUAL;
        case StencilFunc::NotEqual:
            return GL_NOTEQUAL;
    }
    return GL_ALWAYS;
}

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

struct GlUiDrawer::Gpu {
    render::Program program;
    GLint uScreen = -1, uTexture = -1, uAlphaCut = -1;
    GLuint vao = 0, vbo = 0, ibo = 0;
    struct Slot {
        render::Texture texture;
        uint32_t version = 0;
        int width = 0, height = 0;
    };
    std::vector<Slot> textures;
    bool ok = false;
};

GlUiDrawer::GlUiDrawer() : gpu_(std::make_unique<Gpu>()) {
    Gpu& g = *gpu_;
    g.ok = g.program.build("ui", kVertex, render::kQuadFragmentShader);
    if (!g.ok) return;
    g.uScreen = g.program.uniform("uScreen");
    g.uTexture = g.program.uniform("uTexture");
    g.uAlphaCut = g.program.uniform("uAlphaCut");
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
}

GlUiDrawer::~GlUiDrawer() {
    if (!gpu_->ok) return;
    glDeleteBuffers(1, &gpu_->vbo);
    glDeleteBuffers(1, &gpu_->ibo);
    glDeleteVertexArrays(1, &gpu_->vao);
}

bool GlUiDrawer::ok() const {
    return gpu_->ok;
}

void GlUiDrawer::draw(const UiDrawList& list, const UiTextureStore& textures) {
    drawCalls_ = 0;
    Gpu& g = *gpu_;
    if (!g.ok || list.cmds.empty()) return;

    // Upload what changed since the last frame (new sprites, glyphs added to an atlas).
    if (g.textures.size() < textures.count()) g.textures.resize(textures.count());
    for (const UiDrawCmd& cmd : list.cmds) {
        const UiTexture& t = textures.get(cmd.texture);
        Gpu::Slot& slot = g.textures[cmd.texture < g.textures.size() ? cmd.texture : 0];
        if (slot.version == t.version && slot.texture.valid()) continue;
        if (slot.texture.valid() && slot.width == t.width && slot.height == t.height)
            slot.texture.update(0, 0, t.width, t.height, t.rgba.data());
        else
            slot.texture = render::Texture::fromPixels(t.rgba.data(), t.width, t.height);
        slot.version = t.version;
        slot.width = t.width;
        slot.height = t.height;
    }

    glViewport(0, 0, list.width, list.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (list.usesStencil) {
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }

    g.program.use();
    glUniform2f(g.uScreen, static_cast<float>(list.width), static_cast<float>(list.height));
    glUniform1i(g.uTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    for (const UiDrawCmd& cmd : list.cmds) {
        if (cmd.indexCount == 0) continue;
        bool stencil = cmd.stencilFunc != StencilFunc::Always || cmd.stencilOp != StencilOp::Keep;
        if (stencil) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(glFunc(cmd.stencilFunc), cmd.stencilRef, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, glOp(cmd.stencilOp));
            glStencilMask(cmd.stencilOp == StencilOp::Keep ? 0x00 : 0xFF);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        GLboolean c = cmd.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
        glUniform1f(g.uAlphaCut, cmd.colorWrite ? 0.0f : 0.01f);
        const Gpu::Slot& slot = g.textures[cmd.texture < g.textures.size() ? cmd.texture : 0];
        glBindTexture(GL_TEXTURE_2D, slot.texture.id());
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }

    glBindVertexArray(0);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

}  // namespace grit
