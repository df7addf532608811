#include "engine/render/render_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/display.h"
#include "engine/platform/window.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace grit::render {

namespace {

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
out float vDist;
void main() {
    mat4 model = mat4(aM0, aM1, aM2, aM3);
    vec4 world = model * vec4(aPos, 1.0);
    mat3 m = mat3(model);
    // Exact for rotation-and-scale matrices, without an inverse per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-8)));
    vUv = aUv;
    vColor = aColor;
    vShadowPos = uLightViewProj * world;
    vDist = length(world.xyz - uCameraPos);
    gl_Position = uViewProj * world;
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
in float vDist;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadows;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uFogOn;
out vec4 outColor;
float lightVisibility() {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float s = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            s += texture(uShadowMap, vec3(p.xy + (vec2(float(x), float(y)) - 0.5) * texel, p.z - 0.0015));
    return s * 0.25;
}
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uLightDir), 0.0);
        float vis = (uShadows == 1 && d > 0.0) ? lightVisibility() : 1.0;
        c = base.rgb * (uAmbient + uLightColor * d * vis);
    }
    if (uFogOn == 1) {
        float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    outColor = vec4(c, base.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0));
}
)";

const char* kShadowFragment = R"(
out vec4 outColor;
void main() { outColor = vec4(1.0); }
)";

const char* kEffectsVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kEffectsFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
    // Soft discs for particles; lines and flat quads carry uv (0.5, 0.5) and stay solid.
    float r = length(vUv - vec2(0.5)) * 2.0;
    float a = 1.0 - smoothstep(0.55, 1.0, r);
    outColor = vec4(vColor.rgb, vColor.a * a);
}
)";

constexpr size_t kFloatsPerInstance = 20;
const char* const kPrimitives[] = {"box", "sphere", "capsule", "cylinder", "plane", "quad"};

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

RenderSystem::RenderSystem() {
    detectGlKind();
    ok_ = lit_.build("lit", kLitVertex, kLitFragment) &&
          shadow_.build("shadow", kShadowVertex, kShadowFragment) &&
          effects_.build("effects", kEffectsVertex, kEffectsFragment);
    u_.viewProj = lit_.uniform("uViewProj");
    u_.lightViewProj = lit_.uniform("uLightViewProj");
    u_.cameraPos = lit_.uniform("uCameraPos");
    u_.texture = lit_.uniform("uTexture");
    u_.shadowMap = lit_.uniform("uShadowMap");
    u_.lit = lit_.uniform("uLit");
    u_.shadows = lit_.uniform("uShadows");
    u_.lightDir = lit_.uniform("uLightDir");
    u_.lightColor = lit_.uniform("uLightColor");
    u_.ambient = lit_.uniform("uAmbient");
    u_.fogColor = lit_.uniform("uFogColor");
    u_.fog = lit_.uniform("uFog");
    u_.fogOn = lit_.uniform("uFogOn");
    uShadowViewProj_ = shadow_.uniform("uLightViewProj");
    uEffectsViewProj_ = effects_.uniform("uViewProj");

    meshLib_.push_back({"box", makeBox(), nullptr});
    meshLib_.push_back({"sphere", makeSphere(), nullptr});
    meshLib_.push_back({"capsule", makeCapsule(), nullptr});
    meshLib_.push_back({"cylinder", makeCylinder(), nullptr});
    meshLib_.push_back({"plane", makePlane(), nullptr});
    meshLib_.push_back({"quad", makeQuad(), nullptr});
    for (auto& m : meshLib_)
        m.gpu = std::make_unique<GpuMesh>(m.data);

    const uint8_t white[4] = {255, 255, 255, 255};
    textures_.push_back(std::make_unique<Texture>(Texture::fromPixels(white, 1, 1)));
    textureNames_.push_back("");
    whiteTexture_ = textures_[0]->id();

    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &dynVao_);
    glBindVertexArray(dynVao_);
    glGenBuffers(1, &dynVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                          reinterpret_cast<void*>(offsetof(DynVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynVertex),
                          reinterpret_cast<void*>(offsetof(DynVertex, r)));
    glBindVertexArray(0);
    buildShadowMap(shadowSize_);

    items_.reserve(1024);
    instanceData_.reserve(1024 * kFloatsPerInstance);
    sortedData_.reserve(1024 * kFloatsPerInstance);
    dyn_.reserve(8192);
    overlayText_.resize(512);
    overlayQuads_.resize(16 * 4 * 600);
}

RenderSystem::~RenderSystem() {
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &dynVbo_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    if (scaledFbo_) glDeleteFramebuffers(1, &scaledFbo_);
    if (scaledColor_) glDeleteRenderbuffers(1, &scaledColor_);
    if (scaledDepth_) glDeleteRenderbuffers(1, &scaledDepth_);
}

void RenderSystem::ensureScaledTarget(int w, int h) {
    if (scaledFbo_ && scaledW_ == w && scaledH_ == h) return;
    if (!scaledFbo_) {
        glGenFramebuffers(1, &scaledFbo_);
        glGenRenderbuffers(1, &scaledColor_);
        glGenRenderbuffers(1, &scaledDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              scaledDepth_);
    scaledW_ = w;
    scaledH_ = h;
}

void RenderSystem::setTargetSize(int width, int height) {
    fixedW_ = std::max(0, width);
    fixedH_ = std::max(0, height);
}

void RenderSystem::setShadowMapSize(int size) {
    size = std::clamp(size, 64, 8192);
    if (size != shadowSize_) buildShadowMap(size);
}

void RenderSystem::buildShadowMap(int size) {
    shadowSize_ = size;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::error("render: the shadow map framebuffer is incomplete; shadows are off");
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Canvas2D& RenderSystem::canvas() {
    if (!canvas_) canvas_ = std::make_unique<Canvas2D>();
    return *canvas_;
}

std::string RenderSystem::contentPath(const std::string& name, std::string& error) const {
    // Without a content folder (tools, tests) names are file paths as they are.
    if (contentRoot_.empty()) return name;
    return files::resolveContentPath(contentRoot_, name, &error);
}

uint32_t RenderSystem::meshIndex(const std::string& name) {
    for (size_t i = 0; i < meshLib_.size(); ++i)
        if (meshLib_[i].name == name) return static_cast<uint32_t>(i);
    if (failedAssets_.count(name)) return 0;
    MeshData data;
    std::string error;
    const std::string path = contentPath(name, error);
    if (path.empty() || !loadMeshFile(path, data, error)) {
        if (path.empty()) error = "mesh '" + name + "': " + error;
        log::error("render: " + error + "; drawing a box instead");
        failedAssets_[name] = error;
        return 0;
    }
    meshLib_.push_back({name, std::move(data), nullptr});
    meshLib_.back().gpu = std::make_unique<GpuMesh>(meshLib_.back().data);
    return static_cast<uint32_t>(meshLib_.size() - 1);
}

uint32_t RenderSystem::textureIndex(const std::string& name) {
    if (name.empty()) return 0;
    for (size_t i = 0; i < textureNames_.size(); ++i)
        if (textureNames_[i] == name) return static_cast<uint32_t>(i);
    if (failedAssets_.count(name)) return 0;
    Image img;
    std::string error;
    const std::string path = contentPath(name, error);
    if (path.empty() || !readPng(path, img, error)) {
        if (path.empty()) error = "'" + name + "': " + error;
        log::error("render: texture " + error + "; drawing untextured");
        failedAssets_[name] = error;
        return 0;
    }
    textures_.push_back(
        std::make_unique<Texture>(Texture::fromPixels(img.pixels.data(), img.width, img.height)));
    textureNames_.push_back(name);
    return static_cast<uint32_t>(textures_.size() - 1);
}

const MeshData* RenderSystem::meshData(const std::string& name) {
    uint32_t i = meshIndex(name);
    if (i == 0 && name != "box") return nullptr;
    return &meshLib_[i].data;
}

void RenderSystem::resolve(MeshRenderer& r) {
    if (!r.gpuMesh_ || r.resolvedMesh_ != r.mesh) {
        r.meshIndex_ = meshIndex(r.mesh);
        r.gpuMesh_ = meshLib_[r.meshIndex_].gpu.get();
        r.resolvedMesh_ = r.mesh;
    }
    if (r.resolvedTexture_ != r.texture) {
        r.textureIndex_ = textureIndex(r.texture);
        r.gpuTexture_ = textures_[r.textureIndex_].get();
        r.resolvedTexture_ = r.texture;
    }
}

void RenderSystem::animate(Engine& engine, float dt) {
    if (!adopted_) {
        adoptLiveComponents(engine);
        adopted_ = true;
    }
    for (ParticleSystem* p : particles_)
        p->simulate(dt);
}

void RenderSystem::gatherMeshes() {
    items_.clear();
    instanceData_.clear();
    for (MeshRenderer* r : meshes_) {
        resolve(*r);
        Vec3 pos;
        Quat rot;
        Vec3 scl;
        SceneObject* bone = r->bone.get();
        if (bone) {
            // A character part: the bone's pose, then the part's own offset.
            const Pose& b = bone->worldPose();
            rot = b.rotation * Quat::euler(r->offsetRotation);
            pos = b.position + b.rotation * scale(r->offsetPosition, b.scale);
            scl = scale(b.scale, r->offsetScale);
        } else {
            const Pose& p = r->object().worldPose();
            pos = p.position;
            rot = p.rotation;
            scl = p.scale;
        }
        const Mat4 m = Mat4::trs(pos, rot, scl);
        const auto index = static_cast<uint32_t>(items_.size());
        // Batch key: mesh, then shadow casting, then texture, then lighting.
        const uint64_t key = (uint64_t(r->meshIndex_) << 40) |
                             (uint64_t(r->castShadows ? 0 : 1) << 39) |
                             (uint64_t(r->textureIndex_) << 1) | uint64_t(r->lit ? 1 : 0);
        items_.push_back({key, index});
        instanceData_.insert(instanceData_.end(), m.m, m.m + 16);
        const Color& c = r->color;
        instanceData_.push_back(c.r);
        instanceData_.push_back(c.g);
        instanceData_.push_back(c.b);
        instanceData_.push_back(c.a);
    }
    std::sort(items_.begin(), items_.end());
    sortedData_.resize(instanceData_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        std::memcpy(&sortedData_[i * kFloatsPerInstance],
                    &instanceData_[size_t(items_[i].instance) * kFloatsPerInstance],
                    kFloatsPerInstance * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = sortedData_.size() * sizeof(float);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    if (bytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sortedData_.data());
    stats_.instances = static_cast<int>(items_.size());
}

void RenderSystem::drawShadows(const Mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    shadow_.use();
    glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, lightViewProj.m);
    // One draw per mesh: casters of a mesh sit together whatever their texture or lighting.
    for (size_t i = 0; i < items_.size();) {
        const uint64_t group = items_[i].key >> 39;
        size_t j = i;
        while (j < items_.size() && (items_[j].key >> 39) == group)
            ++j;
        if ((group & 1) == 0) {
            const GpuMesh& mesh = *meshLib_[group >> 1].gpu;
            mesh.bindInstances(instanceBuffer_, i * kFloatsPerInstance * sizeof(float));
            mesh.drawInstanced(static_cast<int>(j - i));
            ++stats_.drawCalls;
        }
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void RenderSystem::drawMeshes(const Mat4& viewProj, const Mat4& lightViewProj, const Camera& cam,
                              const Light* light, bool shadowsOn) {
    lit_.use();
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    const Vec3 cp = cam.object().position();
    glUniform3f(u_.cameraPos, cp.x, cp.y, cp.z);
    glUniform1i(u_.texture, 0);
    glUniform1i(u_.shadowMap, 1);
    glUniform1i(u_.shadows, shadowsOn ? 1 : 0);
    Vec3 dir(0.3f, -0.8f, 0.5f);
    Color lc(1, 1, 1, 1), amb(0.4f, 0.4f, 0.45f, 1);
    float intensity = 1;
    if (light) {
        dir = light->object().forward();
        lc = light->color;
        amb = light->ambient;
        intensity = light->intensity;
    }
    dir = dir.normalized();
    glUniform3f(u_.lightDir, dir.x, dir.y, dir.z);
    glUniform3f(u_.lightColor, lc.r * intensity, lc.g * intensity, lc.b * intensity);
    glUniform3f(u_.ambient, amb.r, amb.g, amb.b);
    glUniform1i(u_.fogOn, cam.fog ? 1 : 0);
    glUniform3f(u_.fogColor, cam.fogColor.r, cam.fogColor.g, cam.fogColor.b);
    glUniform2f(u_.fog, cam.fogStart, cam.fogEnd);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    int batches = 0;
    int lastLit = -1;
    for (size_t i = 0; i < items_.size();) {
        const uint64_t key = items_[i].key;
        size_t j = i;
        while (j < items_.size() && items_[j].key == key)
            ++j;
        const GpuMesh& mesh = *meshLib_[key >> 40].gpu;
        const auto tex = static_cast<uint32_t>((key >> 1) & 0xFFFFFFFFu);
        const int lit = static_cast<int>(key & 1);
        if (lit != lastLit) glUniform1i(u_.lit, lastLit = lit);
        glBindTexture(GL_TEXTURE_2D, tex < textures_.size() ? textures_[tex]->id() : whiteTexture_);
        mesh.bindInstances(instanceBuffer_, i * kFloatsPerInstance * sizeof(float));
        mesh.drawInstanced(static_cast<int>(j - i));
        ++stats_.drawCalls;
        ++batches;
        i = j;
    }
    stats_.batches = batches;
    glBindVertexArray(0);
}

void RenderSystem::pushQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Color& ca, const Color& cb,
                            bool soft) {
    // a-b at the start colour, c-d at the end colour; soft quads carry full uvs.
    const DynVertex va{
        a.x,          a.y,          a.z,          soft ? 0.0f : 0.5f, soft ? 0.0f : 0.5f,
        toByte(ca.r), toByte(ca.g), toByte(ca.b), toByte(ca.a)};
    const DynVertex vb{
        b.x,          b.y,          b.z,          soft ? 1.0f : 0.5f, soft ? 0.0f : 0.5f,
        toByte(ca.r), toByte(ca.g), toByte(ca.b), toByte(ca.a)};
    const DynVertex vc{
        c.x,          c.y,          c.z,          soft ? 1.0f : 0.5f, soft ? 1.0f : 0.5f,
        toByte(cb.r), toByte(cb.g), toByte(cb.b), toByte(cb.a)};
    const DynVertex vd{
        d.x,          d.y,          d.z,          soft ? 0.0f : 0.5f, soft ? 1.0f : 0.5f,
        toByte(cb.r), toByte(cb.g), toByte(cb.b), toByte(cb.a)};
    dyn_.push_back(va);
    dyn_.push_back(vb);
    dyn_.push_back(vc);
    dyn_.push_back(va);
    dyn_.push_back(vc);
    dyn_.push_back(vd);
}

void RenderSystem::drawEffects(const Mat4& viewProj, Vec3 camPos, Vec3 right, Vec3 up) {
    dyn_.clear();
    int particleCount = 0;
    for (const ParticleSystem* ps : particles_) {
        const float life = std::max(1e-3f, ps->lifetime);
        const auto& pool = ps->particles();
        for (int i = 0; i < ps->aliveCount(); ++i) {
            const auto& p = pool[static_cast<size_t>(i)];
            const float t = std::clamp(p.age / life, 0.0f, 1.0f);
            const float h = 0.5f * (ps->startSize + (ps->endSize - ps->startSize) * t);
            const Color c = mix(ps->startColor, ps->endColor, t);
            const Vec3 r = right * h, u = up * h;
            pushQuad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                     c, c, true);
        }
        particleCount += ps->aliveCount();
    }
    stats_.particles = particleCount;
    for (const Billboard* b : billboards_) {
        const SceneObject& o = b->object();
        const Vec3 s = o.lossyScale();
        const Vec3 bx = (b->faceCamera ? right : o.right()) * (0.5f * b->size.x * s.x);
        const Vec3 by = (b->faceCamera ? up : o.up()) * (0.5f * b->size.y * s.y);
        const Vec3 p = o.position();
        pushQuad(p - bx - by, p + bx - by, p + bx + by, p - bx + by, b->color, b->color, b->round);
    }
    for (const LineRenderer* l : lines_) {
        const size_t n = l->positions.size();
        if (n < 2) continue;
        const SceneObject& o = l->object();
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vec3 a = l->useWorldSpace ? l->positions[i] : o.transformPoint(l->positions[i]);
            const Vec3 b =
                l->useWorldSpace ? l->positions[i + 1] : o.transformPoint(l->positions[i + 1]);
            const float t0 = static_cast<float>(i) / static_cast<float>(n - 1);
            const float t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            const float w0 = 0.5f * (l->startWidth + (l->endWidth - l->startWidth) * t0);
            const float w1 = 0.5f * (l->startWidth + (l->endWidth - l->startWidth) * t1);
            // The ribbon turns about its own axis to face the camera.
            Vec3 side = cross(b - a, camPos - a).normalized();
            if (side.lengthSquared() == 0) side = right;
            pushQuad(a - side * w0, a + side * w0, b + side * w1, b - side * w1,
                     mix(l->startColor, l->endColor, t0), mix(l->startColor, l->endColor, t1),
                     false);
        }
    }
    if (dyn_.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    effects_.use();
    glUniformMatrix4fv(uEffectsViewProj_, 1, GL_FALSE, viewProj.m);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    const size_t bytes = dyn_.size() * sizeof(DynVertex);
    if (bytes > dynCapacity_) {
        dynCapacity_ = std::max(bytes, dynCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity_), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(dyn_.size()));
    ++stats_.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void RenderSystem::adoptLiveComponents(Engine& engine) {
    // Components enabled before the system was installed never registered: take them now, once.
    auto take = [](auto& list, auto* c) {
        if (c && c->isLive() && std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    };
    for (const auto& o : engine.objects())
        for (const auto& c : o->components()) {
            Component* p = c.get();
            take(cameras_, dynamic_cast<Camera*>(p));
            take(lights_, dynamic_cast<Light*>(p));
            take(meshes_, dynamic_cast<MeshRenderer*>(p));
            take(particles_, dynamic_cast<ParticleSystem*>(p));
            take(lines_, dynamic_cast<LineRenderer*>(p));
            take(billboards_, dynamic_cast<Billboard*>(p));
        }
}

void RenderSystem::render(Engine& engine) {
    if (!adopted_) {
        adoptLiveComponents(engine);
        adopted_ = true;
    }
    stats_ = {};
    if (canvas_) stats_.uiDrawCalls = 0;
    scaledThisFrame_ = false;
    if (fixedW_ > 0 && fixedH_ > 0) {
        width_ = fixedW_;
        height_ = fixedH_;
    } else if (auto* d = engine.service<Display>()) {
        width_ = d->renderWidth();
        height_ = d->renderHeight();
        screenW_ = d->width();
        screenH_ = d->height();
        scaledThisFrame_ = d->scaled();
    } else if (auto* w = engine.service<Window>()) {
        width_ = w->width();
        height_ = w->height();
    }
    if (!ok_) return;
    if (scaledThisFrame_) ensureScaledTarget(width_, height_);
    const GLuint target = scaledThisFrame_ ? scaledFbo_ : 0;

    const Camera* cam = nullptr;
    for (const Camera* c : cameras_)
        if (!cam || c->depth > cam->depth) cam = c;
    const Light* light = lights_.empty() ? nullptr : lights_.front();

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const Color clear = cam ? cam->clearColor : Color::black();
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!cam) return;

    const SceneObject& co = cam->object();
    const Vec3 camPos = co.position();
    const Quat camRot = co.rotation();
    const float aspect = static_cast<float>(width_) / static_cast<float>(std::max(1, height_));
    const float nearZ = std::max(1e-3f, cam->nearClip);
    const float farZ = std::max(nearZ + 1e-2f, cam->farClip);
    const Mat4 viewProj =
        Mat4::perspective(std::clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ) *
        Mat4::inversePose(camPos, camRot);

    gatherMeshes();

    Mat4 lightViewProj;
    const bool shadowsOn = light && light->shadows && shadowFbo_ && !items_.empty();
    if (shadowsOn) {
        const float dist = std::max(1.0f, light->shadowDistance);
        const Quat lrot = light->object().rotation();
        const Vec3 ldir = (lrot * Vec3::forward()).normalized();
        const float radius = dist * 0.6f;
        // Move the shadow box in whole texels only, so shadow edges do not crawl as the camera
        // moves.
        const float texel = 2 * radius / static_cast<float>(shadowSize_);
        Vec3 lc = lrot.inverse() * (camPos + camRot * Vec3::forward() * (dist * 0.5f));
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        const Vec3 centre = lrot * lc;
        lightViewProj = Mat4::orthographic(radius, radius, 0.1f, dist * 4) *
                        Mat4::inversePose(centre - ldir * (dist * 2), lrot);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        drawShadows(lightViewProj);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width_, height_);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    drawMeshes(viewProj, lightViewProj, *cam, light, shadowsOn);
    drawEffects(viewProj, camPos, camRot * Vec3::right(), camRot * Vec3::up());
}

void RenderSystem::drawOverlay(Engine& engine) {
    const auto& t = engine.time();
    const double ms = t.unscaledDeltaTime * 1000.0;
    overlayFrameMs_ = overlayFrameMs_ == 0 ? ms : overlayFrameMs_ * 0.9 + ms * 0.1;
    std::snprintf(
        overlayText_.data(), overlayText_.size(),
        "frame %.2f ms (%.0f fps)\nfixed steps %d\ndraw calls %d (%d batches, %d meshes)\n"
        "particles %d\nobjects %zu",
        overlayFrameMs_, overlayFrameMs_ > 0 ? 1000.0 / overlayFrameMs_ : 0.0,
        t.fixedStepsThisFrame, stats_.drawCalls, stats_.batches, stats_.instances, stats_.particles,
        engine.objectCount());
    unsigned char white[4] = {255, 255, 255, 255};
    // stb's quads: 4 vertices of (x, y, z, rgba) each, 16 bytes.
    const int quads = stb_easy_font_print(0, 0, overlayText_.data(), white, overlayQuads_.data(),
                                          static_cast<int>(overlayQuads_.size() * sizeof(float)));
    Canvas2D& c = canvas();
    const float scale = 2;
    c.begin(width_, height_);
    c.drawRect({4, 4, 330, 110}, Color(0, 0, 0, 0.6f));
    for (int q = 0; q < quads; ++q) {
        const float* v = &overlayQuads_[static_cast<size_t>(q) * 16];
        const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
        c.drawRect({10 + x0 * scale, 10 + y0 * scale, (x1 - x0) * scale, (y1 - y0) * scale},
                   Color(0.9f, 1, 0.6f, 1));
    }
    c.end();
}

void RenderSystem::endFrame(Engine& engine) {
    if (const input::Input* in = input::inputOf(engine); in && in->keyDown(input::Key::F3))
        overlay_ = !overlay_;
    if (ok_ && overlay_) drawOverlay(engine);
    if (!screenshotPath_.empty()) {
        capture(screenshot_);
        screenshotTaken_ = writePng(screenshotPath_, screenshot_, screenshotError_);
        if (screenshotTaken_) {
            screenshotError_.clear();
            log::info("screenshot written to " + screenshotPath_);
        } else {
            log::error("screenshot failed: " + screenshotError_);
        }
        screenshotPath_.clear();
    }
    if (ok_ && scaledThisFrame_) {
        // Stretch the reduced frame over the whole window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void RenderSystem::requestScreenshot(std::string path) {
    screenshotPath_ = std::move(path);
    screenshotTaken_ = false;
    screenshotError_.clear();
}

void RenderSystem::capture(Image& out) const {
    // The frame as drawn: the reduced target when there is one this frame.
    glBindFramebuffer(GL_FRAMEBUFFER, scaledThisFrame_ ? scaledFbo_ : 0);
    readFramebuffer(width_, height_, out);
    // The window's alpha channel is not part of the picture.
    for (size_t i = 3; i < out.pixels.size(); i += 4)
        out.pixels[i] = 255;
}

}  // namespace grit::render
