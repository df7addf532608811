// The seeded random source.
#include "engine/core/random.h"

#include <cmath>

#include "engine/math/scalar.h"

namespace grit {

namespace {
// Turns one 64-bit seed into a repeatable stream of numbers. reseed runs splitmix twice to fill
// the four state words, next() steps that state, and the other draws all go through next().
// Results therefore depend on the order and number of earlier draws.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
    uint64_t a = splitmix(seed), b = splitmix(seed);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // From an all-zero state next() would return 0 forever, since shifts, rotations and xors of
    // zeros give zeros.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::next() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, just below 1.
float Random::value() { return static_cast<float>(next() >> 8) / static_cast<float>(1u << 24); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // For lo 3 and hi 7 the span is 4, so the results are 3 to 6.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    return lo + static_cast<int>(next() % span);
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        // Points in the cube's corners are thrown away to keep the density even, so the number of
        // draws varies per call.
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.lengthSquared() <= 1.0f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.lengthSquared() <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p = insideUnitSphere();
        // Points within 0.01 of the centre are drawn again, as a near-zero vector cannot be
        // normalized reliably.
        if (p.lengthSquared() > 1e-4f) return p.normalized();
    }
}

}  // namespace grit
