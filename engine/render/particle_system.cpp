// The particle system component: emission, and the simulation the renderer advances each frame.
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

// Keeps a fixed pool of particles in which the first alive_ entries are the live ones. Enabling
// sizes the pool, seeds the random sequence and registers with the RenderSystem, which then drives
// simulate() with the frame's time step. Each step ages and moves the live particles first, then
// emits new ones while playing_ is set. Play, Stop and Clear only change flags and counters, so
// their effect shows at the next step: Stop ends emission but lets live particles finish, while
// Clear drops them at once.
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
    // The pool may come back smaller than before, so the live count is cut to fit; simulate()
    // indexes up to alive_ without another check.
    alive_ = std::min(alive_, static_cast<int>(pool_.size()));
    // Setting the lowest bit keeps the seed from being zero, a state xorshift could never leave.
    rng_ = static_cast<uint32_t>(id() * 2654435761u) | 1u;
    // Each switch-on plays anew (a pooled effect brought back), not only the first.
    if (playOnCreate) {
        Clear();
        Play();
    }
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void ParticleSystem::onDisabled() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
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
    // The top 24 bits over 2^24 fit a float exactly, so the result runs from 0 up to
    // 16777215/16777216 and never reaches 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

// Particles start in world space from the object's pose at this moment, so moving the object later
// does not drag them along. When the pool is full the rest of `count` is dropped.
void ParticleSystem::emit(int count) {
    const SceneObject& o = object();
    const Vec3 origin = o.position();
    const Quat rot = o.rotation();
    const Vec3 ls = o.lossyScale();
    const float scale = std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)});
    const float maxAngle = std::clamp(spread, 0.0f, 180.0f) * 3.14159265f / 180.0f;
    for (int i = 0; i < count && alive_ < static_cast<int>(pool_.size()); ++i) {
        // The square root evens out the cone, since plain random angles would crowd round the
        // axis. With spread 25, a draw of 0.25 gives 12.5 degrees, so a quarter of the particles
        // fall in the inner half.
        const float theta = maxAngle * std::sqrt(random01());
        const float phi = 6.2831853f * random01();
        const Vec3 local(std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi));
        Particle& p = pool_[static_cast<size_t>(alive_++)];
        p.position = origin;
        p.velocity = rot * local * (speed * scale);
        p.age = 0;
        p.scale = scale;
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
            // The last live particle fills the gap, and i stays put so that the moved one is also
            // aged and moved this step.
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
    // The fraction of a particle left over is carried on, so low rates still emit. Rate 15 with dt
    // 0.1 adds 1.5: one particle now, 0.5 kept, then two on the next step.
    emitDebt_ += std::max(0.0f, rate) * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    emit(n);
    cycleTime_ += dt;
    const float cycle = std::max(1e-3f, duration);
    if (cycleTime_ >= cycle) {
        if (loop) {
            // The overshoot is kept so cycles hold their timing: 1.05 s into a 1 s cycle restarts
            // at 0.05. The floor on `cycle` keeps fmod from dividing by zero.
            cycleTime_ = std::fmod(cycleTime_, cycle);
            burstDone_ = false;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace grit::render
