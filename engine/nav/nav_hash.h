#pragma once
// A fast 64-bit hash for cache keys and cache-file checksums (not cryptographic: the cache is
// validated structurally as well).
#include <cstddef>
#include <cstdint>

namespace grit {

uint64_t navHash64(const void* data, size_t size, uint64_t seed = 0);

}  // namespace grit
