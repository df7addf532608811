#pragma once
// A procedural town for tests and benchmarks: a square ground, streets between blocks raised
// by a kerb, buildings, low walls, crates and ramps up to platforms.
#include <cstdint>

#include "engine/nav/nav_types.h"

namespace grit {

/// A `size` x `size` metre town centred on the origin, the same for the same seed.
NavBakeInput makeNavTown(uint64_t seed = 7, float size = 200.0f);

}  // namespace grit
