#include "engine/render/components.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

namespace {

template <class C>
void attach(C& c) {
    if (auto* s = c.engine().template system<RenderSystem>()) s->add(c);
}
template <class C>
void detach(C& c) {
    if (auto* s = c.engine().template system<RenderSystem>()) s->remove(c);
}

}  // namespace

void registerRenderTypes(TypeRegistry& types) {
    types.add<Camera>("Camera");
    types.add<Light>("Light");
    types.add<MeshRenderer>("MeshRenderer");
    types.add<ParticleSystem>("ParticleSystem");
    types.add<LineRenderer>("LineRenderer");
    types.add<Billboard>("Billboard");
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("depth", &Camera::depth)
        .field("fog", &Camera::fog)
        .field("fogColor", &Camera::fogColor)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
}
void Camera::onEnabled() {
    attach(*this);
}
void Camera::onDisabled() {
    detach(*this);
}

Vec3 Camera::worldToScreen(Vec3 world, int width, int height) const {
    const SceneObject& o = object();
    const Vec3 local = o.rotation().inverse() * (world - o.position());
    const float t = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 3.14159265f / 360.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    const float z = local.z;
    const float depth = std::fabs(z) < 1e-6f ? 1e-6f : z;
    const float nx = local.x / (depth * t * aspect);
    const float ny = local.y / (depth * t);
    return {(nx * 0.5f + 0.5f) * static_cast<float>(width),
            (0.5f - ny * 0.5f) * static_cast<float>(height), z};
}

void Camera::screenRay(Vec2 pixel, int width, int height, Vec3& origin, Vec3& direction) const {
    const SceneObject& o = object();
    const float t = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 3.14159265f / 360.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    const float nx = pixel.x / static_cast<float>(std::max(1, width)) * 2 - 1;
    const float ny = 1 - pixel.y / static_cast<float>(std::max(1, height)) * 2;
    const Vec3 local = Vec3(nx * t * aspect, ny * t, 1);
    direction = (o.rotation() * local).normalized();
    origin = o.position() + o.rotation() * (local * std::max(1e-3f, nearClip));
}

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("shadowDistance", &Light::shadowDistance);
}
void Light::onEnabled() {
    attach(*this);
}
void Light::onDisabled() {
    detach(*this);
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("lit", &MeshRenderer::lit)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("bone", &MeshRenderer::bone)
        .field("offsetPosition", &MeshRenderer::offsetPosition)
        .field("offsetRotation", &MeshRenderer::offsetRotation)
        .field("offsetScale", &MeshRenderer::offsetScale);
}
void MeshRenderer::onEnabled() {
    attach(*this);
}
void MeshRenderer::onDisabled() {
    detach(*this);
}

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("playOnCreate", &ParticleSystem::playOnCreate)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("burst", &ParticleSystem::burst)
        .field("rate", &ParticleSystem::rate)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("spread", &ParticleSystem::spread)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .method("Play", &ParticleSystem::Play)
        .method("Stop", &ParticleSystem::Stop)
        .method("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::onEnabled() {
    // The pool is sized here, once, so frames never allocate.
    pool_.resize(static_cast<size_t>(std::clamp(maxParticles, 0, 100000)));
    alive_ = std::min(alive_, static_cast<int>(pool_.size()));
    rng_ = static_cast<uint32_t>(id() * 2654435761u) | 1u;
    // Each switch-on plays anew (a pooled effect brought back), not only the first.
    if (playOnCreate) {
        Clear();
        Play();
    }
    attach(*this);
}
void ParticleSystem::onDisabled() {
    detach(*this);
}

void ParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    burstDone_ = false;
}
void ParticleSystem::Stop() {
    playing_ = false;
}
void ParticleSystem::Clear() {
    alive_ = 0;
}

float ParticleSystem::random01() {
    // xorshift32: particles keep their own sequence, so rendering never moves the game's random.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::emit(int count) {
    const SceneObject& o = object();
    const Vec3 origin = o.position();
    const Quat rot = o.rotation();
    const float maxAngle = std::clamp(spread, 0.0f, 180.0f) * 3.14159265f / 180.0f;
    for (int i = 0; i < count && alive_ < static_cast<int>(pool_.size()); ++i) {
        const float theta = maxAngle * std::sqrt(random01());
        const float phi = 6.2831853f * random01();
        const Vec3 local(std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi));
        Particle& p = pool_[static_cast<size_t>(alive_++)];
        p.position = origin;
        p.velocity = rot * local * speed;
        p.age = 0;
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    const float life = std::max(1e-3f, lifetime);
    const Vec3 g(0, -9.81f * gravity * dt, 0);
    for (int i = 0; i < alive_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= life) {
            p = pool_[static_cast<size_t>(--alive_)];
            continue;
        }
        p.velocity += g;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    if (!burstDone_) {
        emit(burst);
        burstDone_ = true;
    }
    emitDebt_ += std::max(0.0f, rate) * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    emit(n);
    cycleTime_ += dt;
    const float cycle = std::max(1e-3f, duration);
    if (cycleTime_ >= cycle) {
        if (loop) {
            cycleTime_ = std::fmod(cycleTime_, cycle);
            burstDone_ = false;
        } else {
            playing_ = false;
        }
    }
}

void LineRenderer::reflect(TypeBuilder<LineRenderer>& t) {
    t.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace);
}
void LineRenderer::onEnabled() {
    attach(*this);
}
void LineRenderer::onDisabled() {
    detach(*this);
}

void Billboard::reflect(TypeBuilder<Billboard>& t) {
    t.field("size", &Billboard::size)
        .field("color", &Billboard::color)
        .field("faceCamera", &Billboard::faceCamera)
        .field("round", &Billboard::round);
}
void Billboard::onEnabled() {
    attach(*this);
}
void Billboard::onDisabled() {
    detach(*this);
}

}  // namespace grit::render
