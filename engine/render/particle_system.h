#pragma once
// The particle system component: emission, and the simulation the renderer advances each frame.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit::render {

/// Simple particles: bursts and a steady rate, straight-line motion with gravity, size and colour
/// blended over each particle's life. Emits along its object's +y within `spread` degrees; a
/// scaled object emits particles as much smaller (or larger) and slower (or faster).
class ParticleSystem : public Component {
  public:
    bool playOnCreate = true;
    bool loop = true;
    /// Seconds of one emission cycle; a burst starts each cycle.
    float duration = 1;
    int burst = 0;
    /// Particles per second.
    float rate = 10;
    float lifetime = 1;
    float speed = 2;
    float spread = 25;
    float startSize = 0.2f;
    float endSize = 0.1f;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    /// Multiplies 9.81 m/s² downwards.
    float gravity = 0;
    int maxParticles = 200;

    static void reflect(TypeBuilder<ParticleSystem>& t);
    void onEnabled() override;
    void onDisabled() override;

    void Play();
    void Stop();
    void Clear();
    bool isPlaying() const { return playing_; }
    int aliveCount() const { return alive_; }

    /// Advances by `dt` scaled seconds (the RenderSystem calls it once a frame).
    void simulate(float dt);

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        /// The object's scale when it was emitted: multiplies its size.
        float scale = 1;
    };
    const std::vector<Particle>& particles() const { return pool_; }

  private:
    void emit(int count);
    float random01();

    std::vector<Particle> pool_;  // the first alive_ are alive; sized at enable
    int alive_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool burstDone_ = false;
    uint32_t rng_ = 1;
};

}  // namespace grit::render
