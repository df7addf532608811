// Compiling and linking shader programs for GL or GL ES.
#include "engine/render/shader.h"

#include <cstring>

#include "engine/core/log.h"

namespace grit::render {

namespace {
// Kind of the current context, shared by the whole file: detectGlKind writes it, compileStage
// reads it to pick the shader prefix. It stays false, meaning desktop GL, until detection has run.
bool gEs = false;
}

bool glIsEs() {
    return gEs;
}

// Must run before the first buildProgram on an ES context, or the shaders get the desktop version
// line. A null version string, as GL returns without a current context, counts as desktop.
void detectGlKind() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    gEs = version && std::strncmp(version, "OpenGL ES", 9) == 0;
}

std::string shaderSource(const char* body, bool es) {
    // GLSL wants the version line ahead of other code, so a body must not carry its own. ES
    // fragment shaders have no default float precision and sampler2DShadow has no default in
    // either stage, hence the extra lines.
    std::string s = es ? "#version 300 es\n"
                         "precision highp float;\n"
                         "precision highp int;\n"
                         "precision highp sampler2D;\n"
                         "precision highp sampler2DShadow;\n"
                       : "#version 330 core\n";
    s += body;
    return s;
}

static GLuint compileStage(GLenum stage, const char* body, const char* name, std::string& error) {
    std::string src = shaderSource(body, gEs);
    // The pointer borrows from src, which only has to live until glShaderSource returns, because
    // GL copies the text.
    const char* text = src.c_str();
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The buffer starts zeroed and GL gets one byte less than its size, so at most 2047 bytes
        // arrive and the text stays terminated.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody,
                    std::string& error) {
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertexBody, name, error);
    if (!vs) return 0;
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragmentBody, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only flagged here; GL frees them once the program is deleted. Flagging
    // before the status check covers the success and failure paths alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        error = std::string(name) + " program link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

bool Program::build(const char* name, const char* vertexBody, const char* fragmentBody) {
    std::string error;
    GLuint p = buildProgram(name, vertexBody, fragmentBody, error);
    if (!p) {
        log::error("render: " + error);
        return false;
    }
    // The old program is dropped only after the new one has linked, so a failed rebuild leaves the
    // previous one usable. Uniform locations belong to one link and must be looked up again after
    // this.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    return true;
}

}  // namespace grit::render
