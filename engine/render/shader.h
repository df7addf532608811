#pragma once
// Shader programs. Sources are written in the common subset of GLSL 3.30 core and GLSL ES 3.00;
// the version line and precision defaults are prefixed here by the kind of context in use.
#include <string>

#include "engine/render/gl.h"

namespace grit::render {

/// True when the current context is OpenGL ES (looked up once per context by `detectGlKind`).
bool glIsEs();
/// Re-reads the kind of the current context; call after making a new context current.
void detectGlKind();

/// The source as compiled: version line and precision defaults, then `body`.
std::string shaderSource(const char* body, bool es);

/// Compiles and links; 0 (and `error` naming the stage and the driver's log) on failure.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody,
                    std::string& error);

/// Owns a linked program.
class Program {
  public:
    Program() = default;
    ~Program();
    Program(Program&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    Program& operator=(Program&& o) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Builds the program; logs and returns false on failure.
    bool build(const char* name, const char* vertexBody, const char* fragmentBody);
    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }

  private:
    GLuint id_ = 0;
};

}  // namespace grit::render
