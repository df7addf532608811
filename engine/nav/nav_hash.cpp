// The 64-bit hash of cache keys and cache files.
#include "engine/nav/nav_hash.h"

#include <cstring>

namespace grit {

namespace {
constexpr uint64_t kMulA = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMulB = 0xBF58476D1CE4E5B9ull;

// r must lie between 1 and 63, since a shift by 64 is undefined in C++.
inline uint64_t rotl(uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}
// Each step is reversible (kMulB is odd), so two different values never mix to the same one.
inline uint64_t mix(uint64_t h) {
    h ^= h >> 31;
    h *= kMulB;
    h ^= h >> 29;
    return h;
}
}  // namespace

// With 45 bytes the lanes take 32, the word loop 8 and the tail the last 5; empty input reads
// nothing.
uint64_t navHash64(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Four independent lanes keep the multiplies in flight.
    uint64_t lane[4] = {seed ^ kMulA, seed + kMulB, rotl(seed, 17) ^ 0x94D049BB133111EBull, ~seed};
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = rotl(lane[k] ^ (w * kMulA), 29) * kMulB;
        }
    }
    uint64_t h =
        mix(lane[0]) ^ rotl(mix(lane[1]), 13) ^ rotl(mix(lane[2]), 27) ^ rotl(mix(lane[3]), 41);
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = rotl(h ^ (w * kMulA), 29) * kMulB;
    }
    // Missing tail bytes count as zero, so size is mixed in below to tell a short input from the
    // same bytes followed by zeros.
    uint64_t tail = 0;
    if (size > i) std::memcpy(&tail, p + i, size - i);
    h = rotl(h ^ (tail * kMulA) ^ size, 29) * kMulB;
    return mix(h ^ (h >> 32));
}

}  // namespace grit
