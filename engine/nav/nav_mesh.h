#pragma once
// A baked navigation mesh (tiled Detour mesh) and the queries over it. Every query checks its
// input: non-finite points and off-mesh ends give a clear warning and a failed result.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nav/nav_log.h"
#include "engine/nav/nav_types.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace grit {

class Random;

/// What a bake did, for logs and tests.
struct NavBakeReport {
    int tilesX = 0, tilesZ = 0;
    int tilesBuilt = 0;
    int polygons = 0;
    int skippedTriangles = 0;  // non-finite or degenerate input
    double seconds = 0;
};

class NavMesh {
  public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Bakes the input tile by tile. Null (with a warning) when nothing is walkable.
    static std::unique_ptr<NavMesh> bake(const NavBakeInput& input,
                                         NavBakeReport* report = nullptr);
    /// The cache-file image of this mesh.
    std::vector<uint8_t> serialize() const;
    /// Rebuilds a mesh from a cache-file image after validating every header and tile; null
    /// with `error` set when anything is off (Detour would trust the bytes as they are).
    static std::unique_ptr<NavMesh> deserialize(const std::vector<uint8_t>& bytes,
                                                uint64_t expectedHash, std::string* error);
    static std::unique_ptr<NavMesh> deserialize(std::string_view bytes, uint64_t expectedHash,
                                                std::string* error);

    /// Nearest mesh point within a sphere of `maxDistance` around `point`.
    NavSample samplePosition(Vec3 point, float maxDistance, uint32_t areaMask = kNavAllAreas) const;
    /// Path from `from` to `to`. Both ends are snapped within `snapExtents` (half box); an end
    /// that snaps farther than `endTolerance` horizontally (or than the agent height
    /// vertically) makes the path partial.
    NavPathStatus calculatePath(Vec3 from, Vec3 to, NavPath& out,
                                uint32_t areaMask = kNavAllAreas) const;
    /// Slides from `from` towards `to` along the surface; the result sits on the mesh.
    NavSample moveAlongSurface(Vec3 from, Vec3 to, uint32_t areaMask = kNavAllAreas) const;
    /// Nearest boundary edge within `maxDistance` of `point` (snapped to the mesh first). A
    /// point on the boundary itself gets distance 0 and that edge's normal.
    NavWallHit distanceToWall(Vec3 point, float maxDistance,
                              uint32_t areaMask = kNavAllAreas) const;
    /// Uniform random point on the mesh (by area), drawn from `rng`.
    NavSample randomPoint(Random& rng, uint32_t areaMask = kNavAllAreas) const;
    /// Random point of the mesh surface at most `radius` (horizontally) from `center`, within
    /// the snap height of it; not necessarily reachable from the centre.
    NavSample randomPointInCircle(Vec3 center, float radius, Random& rng,
                                  uint32_t areaMask = kNavAllAreas) const;

    /// Relative cost of walking through an area (1 by default).
    void setAreaCost(NavArea area, float cost);
    /// Half box used to snap path ends and agents onto the mesh.
    Vec3 snapExtents = {2.0f, 4.0f, 2.0f};
    float endTolerance = 0.5f;

    /// Polygon edges as line segments: boundary edges bright, inner edges dim.
    void debugLines(std::vector<NavDebugLine>& out) const;

    const NavBakeSettings& settings() const { return settings_; }
    uint64_t inputHash() const { return hash_; }
    int tileCount() const;
    int polygonCount() const;
    dtNavMesh* detourMesh() const { return mesh_; }
    dtNavMeshQuery* detourQuery() const { return query_; }
    /// The query filter for an area mask (costs included).
    const dtQueryFilter& filter(uint32_t areaMask) const;

  private:
    NavMesh();
    bool initQuery();
    unsigned int nearestPoly(Vec3 p, const float* halfExtents, const dtQueryFilter& f,
                             Vec3& nearest) const;
    /// The nearest polygon within snapExtents, as nearestPoly.
    unsigned int snap(Vec3 p, const dtQueryFilter& f, Vec3& nearest) const;
    /// A sample found at `position` on `polygon`, with the polygon's area.
    NavSample foundOn(unsigned int polygon, Vec3 position) const;
    /// Whether a point and reach are worth a query: a non-finite one is warned about as `kind`,
    /// and no reach finds nothing.
    bool queryable(Vec3 point, float reach, NavWarn kind, const char* warning) const;
    struct AreaTable {
        unsigned short include = 0;
        std::vector<unsigned int> polys;
        std::vector<double> cumulative;
    };
    const AreaTable& areaTable(uint32_t areaMask) const;
    NavSample pointInPolygon(uint32_t ref, Random& rng) const;
    Vec3 edgeNormalAt(Vec3 p, const dtQueryFilter& f) const;
    mutable std::vector<AreaTable> areaTables_;

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filterAll_;
    mutable std::unique_ptr<dtQueryFilter> filterScratch_;
    mutable NavWarnings warnings_;
    mutable std::vector<unsigned int> polys_;
    mutable std::vector<float> straight_;
    NavBakeSettings settings_;
    uint64_t hash_ = 0;
    float worldMinY_ = 0, worldMaxY_ = 0;
    int tilesX_ = 0, tilesZ_ = 0;

    friend struct NavMeshBuilder;
};

}  // namespace grit
