#pragma once
// The 2D batcher's GL side: draws a DrawList2D over the current target, one draw call per
// command, with stencil increment and decrement for nested masks. Used by the UI and the debug
// overlay. Needs a current GL context.
#include <span>

#include "engine/render/draw_list2d.h"
#include "engine/render/gl.h"
#include "engine/render/shader.h"

namespace grit::render {

class Draw2D {
  public:
    Draw2D();
    ~Draw2D();
    Draw2D(const Draw2D&) = delete;
    Draw2D& operator=(const Draw2D&) = delete;

    /// False when the shader could not be built (logged); draw() then does nothing.
    bool ok() const { return ok_; }
    /// `textures[slot]` is the GL texture of a command's slot; slots past the end draw with
    /// slot 0. Textures are straight-alpha RGBA or alpha-only (see Texture).
    void draw(const DrawList2D& list, std::span<const GLuint> textures);
    /// Draw calls of the last draw().
    int drawCalls() const { return drawCalls_; }

  private:
    Program program_;
    GLint uScreen_ = -1, uTexture_ = -1, uAlphaCut_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    bool ok_ = false;
    int drawCalls_ = 0;
};

}  // namespace grit::render
