// Generating the procedural test town.
#include "engine/nav/nav_town.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/math/scalar.h"

namespace grit {

// Lays out a flat ground and a square grid of raised blocks on it, then fills four lots per block
// with a random building, yard or ramped platform. Each shape is appended to one bake input
// through addQuad and addBox, and the settings keep their defaults. One generator supplies the
// random draws in sequence, so adding, removing or reordering a draw changes the lots that follow.
NavBakeInput makeNavTown(uint64_t seed, float size) {
    NavBakeInput in;
    Random rng(seed);
    const Quat none = Quat::identity();
    in.addQuad({0, 0, 0}, {size, size}, none, NavArea::Walkable);

    const float street = 6.0f, pitch = 25.0f, block = pitch - street;
    const int blocks = static_cast<int>(size / pitch);
    // Centres the grid with half a street left at the rim: size 200 gives 8 blocks, start is -97
    // and the last block ends at 97. A size under 25 gives no blocks, just the ground.
    const float start = -blocks * pitch * 0.5f + street * 0.5f;
    for (int bz = 0; bz < blocks; ++bz) {
        for (int bx = 0; bx < blocks; ++bx) {
            float x0 = start + bx * pitch, z0 = start + bz * pitch;
            Vec3 c{x0 + block * 0.5f, 0, z0 + block * 0.5f};
            // Pavement: a kerb low enough to step onto.
            in.addBox({c.x, 0.075f, c.z}, {block * 0.5f, 0.075f, block * 0.5f}, none,
                      NavArea::Walkable);
            // Four lots: buildings, a yard with crates, or a platform with a ramp.
            for (int lot = 0; lot < 4; ++lot) {
                float lx = x0 + (lot % 2) * block * 0.5f + block * 0.25f;
                float lz = z0 + (lot / 2) * block * 0.5f + block * 0.25f;
                float kind = rng.value();
                if (kind < 0.6f) {
                    // Half extents stop at 3.42, so even turned by 20 degrees a building reaches
                    // at most 4.38 from the lot centre, inside the lot's half width of 4.75.
                    float hx = rng.range(2.0f, block * 0.18f), hz = rng.range(2.0f, block * 0.18f);
                    float h = rng.range(4.0f, 24.0f);
                    float yaw = rng.value() < 0.25f ? rng.range(-20.0f, 20.0f) : 0.0f;
                    in.addBox({lx, 0.15f + h * 0.5f, lz}, {hx, h * 0.5f, hz},
                              Quat::euler(0, yaw, 0), NavArea::NotWalkable);
                } else if (kind < 0.85f) {
                    int crates = rng.range(1, 4);
                    for (int i = 0; i < crates; ++i) {
                        float px = lx + rng.range(-3.5f, 3.5f), pz = lz + rng.range(-1.5f, 3.5f);
                        in.addBox({px, 0.15f + 0.5f, pz}, {0.5f, 0.5f, 0.5f},
                                  Quat::euler(0, rng.range(0.0f, 90.0f), 0), NavArea::NotWalkable);
                    }
                    // A low wall along one side of the yard.
                    in.addBox({lx, 0.15f + 0.6f, lz - 4.0f}, {3.5f, 0.6f, 0.15f}, none,
                              NavArea::NotWalkable);
                } else {
                    // A 1.5 m platform with a 20 degree ramp up its -x side.
                    const float ph = 1.5f, slope = 20.0f;
                    in.addBox({lx + 1.5f, 0.15f + ph * 0.5f, lz}, {2.5f, ph * 0.5f, 3.0f}, none,
                              NavArea::Walkable);
                    // The run comes to about 4.12 and the length to 4.39. Lowering the centre by
                    // the half thickness of 0.1 brings the ramp's top face, not its middle, level
                    // with the platform edge.
                    float run = ph / std::tan(slope * kDeg2Rad);
                    float len = std::sqrt(run * run + ph * ph);
                    in.addBox({lx - 1.0f - run * 0.5f, 0.15f + ph * 0.5f - 0.1f, lz},
                              {len * 0.5f, 0.1f, 1.2f}, Quat::euler(0, 0, slope),
                              NavArea::Walkable);
                }
            }
        }
    }
    return in;
}

}  // namespace grit
