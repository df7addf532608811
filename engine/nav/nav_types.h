#pragma once
// Plain data of the navigation module: areas and masks, bake settings and input, query results,
// debug lines.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace grit {

/// Area of a polygon. Area k is bit k of an area mask; "not walkable" geometry blocks but
/// makes no polygons.
enum class NavArea : uint8_t { Walkable = 0, NotWalkable = 1, Jump = 2 };

/// Areas 0..15 can carry polygons (Detour keeps 16 filter flags).
constexpr int kNavMaxAreas = 16;
constexpr uint32_t kNavAllAreas = 0xFFFFFFFFu;
constexpr uint32_t navAreaBit(NavArea a) {
    return 1u << static_cast<uint32_t>(a);
}

/// Per-scene bake settings. Lengths in metres, angles in degrees.
struct NavBakeSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    /// Highest step an agent walks up.
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    /// Tile edge in cells.
    int tileSize = 64;
    /// Islands smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;
    /// Regions smaller than this are merged into neighbours.
    float mergeRegionArea = 8.0f;
    float maxEdgeLength = 12.0f;
    /// How far a simplified border may stray from the raster, in cells.
    float maxEdgeError = 1.3f;
    /// Detail mesh sampling distance, in cells.
    float detailSampleDistance = 6.0f;
    /// Detail mesh height error, in cell heights.
    float detailSampleMaxError = 1.0f;
    /// Worker threads for the tile bake; 0 picks the hardware concurrency. Not part of the hash.
    int threads = 0;

    /// The float settings in a fixed order: what the input hash and the cache file record.
    static constexpr int kPackedFloats = 12;
    void packFloats(float* out) const;

    static void reflect(StructFields<NavBakeSettings>& s);
};

/// A run of triangles that closes a convex volume (a box, a sphere): the bake fills it, so no
/// mesh appears inside it.
struct NavSolid {
    int firstTriangle = 0;
    int triangleCount = 0;
};

/// Triangle soup to bake: world-space vertices, three indices per triangle, one area per
/// triangle, the closed convex volumes among them, and the settings.
struct NavBakeInput {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::vector<uint8_t> areas;
    std::vector<NavSolid> solids;
    NavBakeSettings settings;

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    void addTriangle(Vec3 a, Vec3 b, Vec3 c, NavArea area);
    /// A box of `halfExtents` posed by (position, rotation), all six faces.
    void addBox(Vec3 center, Vec3 halfExtents, Quat rotation, NavArea area);
    /// A horizontal-by-default quad of `size` (x, z) centred at `center`, facing up.
    void addQuad(Vec3 center, Vec2 size, Quat rotation, NavArea area);
    /// Appends a mesh, transforming its vertices by (position, rotation, scale).
    void addMesh(const std::vector<Vec3>& verts, const std::vector<int>& tris, Vec3 position,
                 Quat rotation, Vec3 scale, NavArea area);
    /// Appends a closed convex mesh and records it as a solid.
    void addConvexSolid(const std::vector<Vec3>& verts, const std::vector<int>& tris, Vec3 position,
                        Quat rotation, Vec3 scale, NavArea area);
    /// Hash of the geometry and every setting that changes the result.
    uint64_t hash() const;
};

enum class NavPathStatus : int32_t { Complete = 0, Partial = 1, Invalid = 2 };
const char* navPathStatusName(NavPathStatus s);

/// A path between two points: status and corner points from start to end.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    /// The first corner is the (snapped) start, the last the end reached.
    std::vector<Vec3> corners;
    float length() const;
    void clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
};

inline constexpr Vec3 kNavNoPoint{std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::infinity()};

/// A point on the mesh; when not found the position is +infinity in every coordinate.
struct NavSample {
    bool found = false;
    Vec3 position = kNavNoPoint;
    NavArea area = NavArea::Walkable;
    uint32_t polygon = 0;
};

/// The nearest mesh boundary edge to a point.
struct NavWallHit {
    bool hit = false;
    float distance = 0;
    Vec3 position;
    /// Horizontal unit normal of the edge, pointing from the wall into the mesh.
    Vec3 normal;
};

/// One coloured segment for the debug overlay.
struct NavDebugLine {
    Vec3 a, b;
    Color color;
};

}  // namespace grit
