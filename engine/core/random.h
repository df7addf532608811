#pragma once
// Seeded pseudo-random source (xoshiro128**): the same seed gives the same run.
#include <cstdint>

#include "engine/math/vec.h"

namespace grit {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    /// Uniform in [0, 1].
    float value();
    /// Uniform float in [lo, hi].
    float range(float lo, float hi);
    /// Uniform integer in [lo, hi) (returns lo when hi <= lo).
    int range(int lo, int hi);
    Vec3 insideUnitSphere();
    Vec2 insideUnitCircle();
    Vec3 onUnitSphere();

private:
    uint32_t s_[4];
};

}  // namespace grit
