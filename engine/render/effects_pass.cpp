// The effects pass: particles, billboards and lines as camera-facing quads in one draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"

namespace grit::render {

namespace {

// Expands particles, billboards and line segments into world-space triangles on the CPU and draws
// them with one blended call. drawEffects refills dyn_ from the three component lists in that
// order, without sorting by depth, and pushQuad adds six vertices per quad. The buffer is then
// uploaded, growing when needed, and the GL state changed for the pass is put back.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// A hard quad has uv 0.5, 0.5 at all four corners, so the interpolated uv is constant across it,
// while a soft one runs from 0 to 1 on both axes. Corners go round the quad, a to b to c to d.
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
    // Two triangles, a-b-c and a-c-d, with the shared corners repeated because the draw uses no
    // index buffer.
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
        // The floor keeps a zero lifetime from dividing by zero below.
        const float life = std::max(1e-3f, ps->lifetime);
        const auto& pool = ps->particles();
        for (int i = 0; i < ps->aliveCount(); ++i) {
            const auto& p = pool[static_cast<size_t>(i)];
            const float t = std::clamp(p.age / life, 0.0f, 1.0f);
            // Half the edge length, as the quad reaches h to each side of the centre. With scale 1
            // and size going from 1 to 3, t = 0.5 gives size 2 and h = 1.
            const float h = 0.5f * p.scale * (ps->startSize + (ps->endSize - ps->startSize) * t);
            const Color c = mix(ps->startColor, ps->endColor, t);
            const Vec3 r = right * h, u = up * h;
            pushQuad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                     c, c, true);
        }
        particleCount += ps->aliveCount();
    }
    stats_.particles = particleCount;
    for (const Billboard* b : billboards_) {
        const Pose o = drawn_->pose(b->object());
        const Vec3 s = o.scale;
        // Without faceCamera the quad lies in the object's own right-up plane. The object's scale
        // applies in both cases.
        const Vec3 bx =
            (b->faceCamera ? right : o.rotation * Vec3::right()) * (0.5f * b->size.x * s.x);
        const Vec3 by = (b->faceCamera ? up : o.rotation * Vec3::up()) * (0.5f * b->size.y * s.y);
        const Vec3 p = o.position;
        pushQuad(p - bx - by, p + bx - by, p + bx + by, p - bx + by, b->color, b->color, b->round);
    }
    for (const LineRenderer* l : lines_) {
        const size_t n = l->positions.size();
        // One point makes no segment, and n - 1 would be a zero divisor for t0 and t1.
        if (n < 2) continue;
        const Pose o = drawn_->pose(l->object());
        for (size_t i = 0; i + 1 < n; ++i) {
            const Vec3 a = l->useWorldSpace ? l->positions[i] : o.transformPoint(l->positions[i]);
            const Vec3 b =
                l->useWorldSpace ? l->positions[i + 1] : o.transformPoint(l->positions[i + 1]);
            // Width and colour follow the point's index, not the distance along the line: four
            // points sit at 0, 1/3, 2/3 and 1 however they are spaced.
            const float t0 = static_cast<float>(i) / static_cast<float>(n - 1);
            const float t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            const float w0 = 0.5f * (l->startWidth + (l->endWidth - l->startWidth) * t0);
            const float w1 = 0.5f * (l->startWidth + (l->endWidth - l->startWidth) * t1);
            // The ribbon turns about its own axis to face the camera.
            Vec3 side = cross(b - a, camPos - a).normalized();
            // A segment of no length, or one pointing straight at the camera, has a zero cross
            // product and so no sideways direction; the camera's right is used instead.
            if (side.lengthSquared() == 0) side = right;
            pushQuad(a - side * w0, a + side * w0, b + side * w1, b - side * w1,
                     mix(l->startColor, l->endColor, t0), mix(l->startColor, l->endColor, t1),
                     false);
        }
    }
    // Leaves before any GL state is touched, so an empty pass costs no draw call.
    if (dyn_.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes are off so that these blended quads do not hide one another. The mask must be
    // turned on again afterwards, as it also governs depth clears.
    glDepthMask(GL_FALSE);
    effects_.use();
    glUniformMatrix4fv(uEffectsViewProj_, 1, GL_FALSE, viewProj.m);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    const size_t bytes = dyn_.size() * sizeof(DynVertex);
    if (bytes > dynCapacity_) {
        // At least doubling keeps reallocations rare: from 1000 bytes, a need of 1200 allocates
        // 2000, and a need of 5000 allocates 5000. The null data only reserves storage; the upload
        // below fills it.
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

}  // namespace grit::render
