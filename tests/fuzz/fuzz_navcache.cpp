// Navmesh caches are read back from the data folder, where anything may be put. The input's
// header is taken as the cache's own (its input hash is the one expected) and its size and
// checksum fields are made to agree with the bytes, so mutations reach the tile checks: a mesh
// that passes them must be safe for every query.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_hash.h"
#include "engine/nav/nav_mesh.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    grit::log::setConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Header fields: header size at 12, input hash at 16, payload checksum at 24, payload size
    // at 32.
    std::vector<uint8_t> bytes(data, data + size);
    uint64_t hash = 0;
    if (bytes.size() >= 40) {
        uint32_t header;
        std::memcpy(&header, bytes.data() + 12, 4);
        std::memcpy(&hash, bytes.data() + 16, 8);
        if (header <= bytes.size()) {
            const uint64_t payload = bytes.size() - header;
            std::memcpy(bytes.data() + 32, &payload, 8);
            const uint64_t sum = grit::navHash64(bytes.data() + header, payload, hash);
            std::memcpy(bytes.data() + 24, &sum, 8);
        }
    }
    std::string error;
    auto mesh = grit::NavMesh::deserialize(bytes, hash, &error);
    if (!mesh) return 0;
    grit::NavPath path;
    mesh->calculatePath({-15, 0, -15}, {10, 0, 10}, path);
    mesh->samplePosition({3, 0, 3}, 2.0f);
    mesh->moveAlongSurface({0, 0, 0}, {5, 0, 5});
    mesh->distanceToWall({1, 0, 1}, 5.0f);
    grit::Random rng(1);
    mesh->randomPoint(rng);
    mesh->randomPointInCircle({0, 0, 0}, 8.0f, rng);
    std::vector<grit::NavDebugLine> lines;
    mesh->debugLines(lines);
    return 0;
}
