// Navigation value types: building bake input from shapes, the input's hash, path helpers.
#include "engine/nav/nav_types.h"

#include <cstring>
#include <utility>

#include "engine/nav/nav_hash.h"

namespace grit {

// Builds the triangle soup that a navmesh is baked from, and condenses it into a hash. Boxes go
// through addConvexSolid and quads straight to addMesh, which poses the vertices and appends
// indices and areas in step; addTriangle appends directly. The hash then covers those arrays plus
// the settings from packFloats and the tile size. The reflected fields include the thread count,
// which the hash leaves out because it does not change the result.
void NavBakeSettings::reflect(StructFields<NavBakeSettings>& s) {
    s.field("agentRadius", &NavBakeSettings::agentRadius)
        .field("agentHeight", &NavBakeSettings::agentHeight)
        .field("maxClimb", &NavBakeSettings::maxClimb)
        .field("maxSlope", &NavBakeSettings::maxSlope)
        .field("cellSize", &NavBakeSettings::cellSize)
        .field("cellHeight", &NavBakeSettings::cellHeight)
        .field("tileSize", &NavBakeSettings::tileSize)
        .field("minRegionArea", &NavBakeSettings::minRegionArea)
        .field("mergeRegionArea", &NavBakeSettings::mergeRegionArea)
        .field("maxEdgeLength", &NavBakeSettings::maxEdgeLength)
        .field("maxEdgeError", &NavBakeSettings::maxEdgeError)
        .field("detailSampleDistance", &NavBakeSettings::detailSampleDistance)
        .field("detailSampleMaxError", &NavBakeSettings::detailSampleMaxError)
        .field("threads", &NavBakeSettings::threads);
}

void NavBakeInput::addTriangle(Vec3 a, Vec3 b, Vec3 c, NavArea area) {
    int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
    areas.push_back(static_cast<uint8_t>(area));
}

// Corners 0 to 3 run round the bottom and corner i + 4 sits above corner i, which is what the
// index table relies on. `h` holds half extents, so a box of height 2 has h.y = 1.
void NavBakeInput::addBox(Vec3 center, Vec3 h, Quat rotation, NavArea area) {
    static const std::vector<int> kTris = {
        0, 1, 2, 0, 2, 3,  // bottom (faces down)
        4, 6, 5, 4, 7, 6,  // top
        0, 1, 5, 0, 5, 4,  // -z
        2, 3, 7, 2, 7, 6,  // +z
        1, 2, 6, 1, 6, 5,  // +x
        3, 0, 4, 3, 4, 7,  // -x
    };
    std::vector<Vec3> v = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
                           {-h.x, -h.y, h.z},  {-h.x, h.y, -h.z}, {h.x, h.y, -h.z},
                           {h.x, h.y, h.z},    {-h.x, h.y, h.z}};
    addConvexSolid(v, kTris, center, rotation, Vec3::one(), area);
}

void NavBakeInput::addConvexSolid(const std::vector<Vec3>& verts, const std::vector<int>& tris,
                                  Vec3 position, Quat rotation, Vec3 scl, NavArea area) {
    // The solid is the run of triangles that addMesh adds after this count. If it adds none, no
    // solid is recorded, so no empty run reaches the bake. Convexity is up to the caller; it is
    // not checked.
    int first = triangleCount();
    addMesh(verts, tris, position, rotation, scl, area);
    if (triangleCount() > first) solids.push_back({first, triangleCount() - first});
}

void NavBakeInput::addQuad(Vec3 center, Vec2 size, Quat rotation, NavArea area) {
    float hx = size.x * 0.5f, hz = size.y * 0.5f;
    std::vector<Vec3> v = {{-hx, 0, -hz}, {hx, 0, -hz}, {hx, 0, hz}, {-hx, 0, hz}};
    // Counter-clockwise seen from above in our left-handed frame gives an upward normal.
    addMesh(v, {0, 2, 1, 0, 3, 2}, center, rotation, Vec3::one(), area);
}

void NavBakeInput::addMesh(const std::vector<Vec3>& verts, const std::vector<int>& tris,
                           Vec3 position, Quat rotation, Vec3 scl, NavArea area) {
    // Indices in `tris` count from the mesh's own first vertex, so each is shifted by the vertices
    // already present: with 8 there, index 2 becomes 10.
    int base = static_cast<int>(vertices.size());
    for (Vec3 v : verts)
        vertices.push_back(position + rotation * scale(v, scl));
    int n = static_cast<int>(verts.size());
    // A mirroring scale turns the winding over; keep up-facing triangles facing up.
    bool flip = ((scl.x < 0) != (scl.y < 0)) != (scl.z < 0);
    // Writing the test as i + 2 < size avoids an unsigned wrap on an empty list and ignores one or
    // two leftover indices.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        if (tris[i] < 0 || tris[i] >= n || tris[i + 1] < 0 || tris[i + 1] >= n || tris[i + 2] < 0 ||
            tris[i + 2] >= n)
            continue;  // a broken index would read outside the vertex list in the bake
        int b = tris[i + 1], c = tris[i + 2];
        // An odd number of negative scale factors mirrors the mesh: (-1, 1, 1) swaps, (-1, -1, 1)
        // does not.
        if (flip) std::swap(b, c);
        triangles.insert(triangles.end(), {base + tris[i], base + b, base + c});
        // Pushed only for triangles that are kept, so area k still belongs to indices 3k to 3k +
        // 2.
        areas.push_back(static_cast<uint8_t>(area));
    }
}

// `out` needs room for kPackedFloats values. The order is part of the hash, so moving an entry
// makes existing cache files stop matching.
void NavBakeSettings::packFloats(float* out) const {
    const float v[kPackedFloats] = {
        agentRadius,          agentHeight,         maxClimb,        maxSlope,      cellSize,
        cellHeight,           minRegionArea,       mergeRegionArea, maxEdgeLength, maxEdgeError,
        detailSampleDistance, detailSampleMaxError};
    std::memcpy(out, v, sizeof(v));
}

uint64_t NavBakeInput::hash() const {
    // Bump when the bake itself changes, so old cache files stop matching.
    constexpr uint64_t kBakeVersion = 4;
    // Each result seeds the next call, so every array affects the final value. Raw bytes are
    // hashed, so the same triangles added in another order count as different input.
    uint64_t h = navHash64(vertices.data(), vertices.size() * sizeof(Vec3), kBakeVersion);
    h = navHash64(triangles.data(), triangles.size() * sizeof(int), h);
    h = navHash64(areas.data(), areas.size(), h);
    h = navHash64(solids.data(), solids.size() * sizeof(NavSolid), h);
    float f[NavBakeSettings::kPackedFloats];
    settings.packFloats(f);
    h = navHash64(f, sizeof(f), h);
    return navHash64(&settings.tileSize, sizeof(settings.tileSize), h);
}

const char* navPathStatusName(NavPathStatus s) {
    switch (s) {
        case NavPathStatus::Complete:
            return "complete";
        case NavPathStatus::Partial:
            return "partial";
        case NavPathStatus::Invalid:
            return "invalid";
    }
    // Reached only when the status holds a value outside the three enumerators, such as one cast
    // from an integer.
    return "?";
}

float NavPath::length() const {
    float total = 0;
    // Starts at the second corner, so an empty or single-corner path has length 0. Corners
    // (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7.
    for (size_t i = 1; i < corners.size(); ++i)
        total += distance(corners[i - 1], corners[i]);
    return total;
}

}  // namespace grit
