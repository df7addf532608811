// The bake: Recast over each tile of the input's footprint, then one tiled Detour mesh.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_internal.h"

namespace grit {

namespace {

// Turns a list of triangles into a tiled Detour mesh through one call, NavMesh::bake. It replaces
// unusable settings, drops broken triangles and gathers the rest in a BakeContext, which the
// worker threads only read. Triangles and solids are sorted into one TileJob per grid cell,
// buildTile runs the Recast steps for each job, and after all threads have joined the calling
// thread adds the results to the mesh. A tile that fails or has no walkable ground leaves its
// job's data null and is passed over. RcFree pairs each Recast object with its own free function,
// so buildTile can return at any step without leaking.
struct RcFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

/// Settings with every unusable value replaced by its default, and a warning per field.
NavBakeSettings sanitized(const NavBakeSettings& in) {
    NavBakeSettings d, s = in;
    auto fix = [](float& v, float def, float lo, const char* name) {
        // A NaN compares false with lo, hence the separate test for finite values. The limit lo
        // itself is accepted.
        if (!std::isfinite(v) || v < lo) {
            log::warning(std::string("Navmesh bake: setting ") + name + " is out of range (" +
                         std::to_string(v) + "), using " + std::to_string(def));
            v = def;
        }
    };
    fix(s.agentRadius, d.agentRadius, 0.0f, "agentRadius");
    fix(s.agentHeight, d.agentHeight, 0.05f, "agentHeight");
    fix(s.maxClimb, d.maxClimb, 0.0f, "maxClimb");
    // The cell sizes are divisors later on, so their lower limit lies above zero, while a radius
    // or climb of 0 is allowed.
    fix(s.cellSize, d.cellSize, 0.01f, "cellSize");
    fix(s.cellHeight, d.cellHeight, 0.01f, "cellHeight");
    fix(s.minRegionArea, d.minRegionArea, 0.0f, "minRegionArea");
    fix(s.mergeRegionArea, d.mergeRegionArea, 0.0f, "mergeRegionArea");
    fix(s.maxEdgeLength, d.maxEdgeLength, 0.0f, "maxEdgeLength");
    fix(s.maxEdgeError, d.maxEdgeError, 0.1f, "maxEdgeError");
    fix(s.detailSampleDistance, d.detailSampleDistance, 0.0f, "detailSampleDistance");
    fix(s.detailSampleMaxError, d.detailSampleMaxError, 0.0f, "detailSampleMaxError");
    if (!std::isfinite(s.maxSlope) || s.maxSlope < 0 || s.maxSlope > 90) {
        log::warning("Navmesh bake: maxSlope must lie in 0..90 degrees, using 45");
        s.maxSlope = d.maxSlope;
    }
    if (s.tileSize < 16 || s.tileSize > 1024) {
        log::warning("Navmesh bake: tileSize must lie in 16..1024 cells, using 64");
        s.tileSize = d.tileSize;
    }
    return s;
}

// Work order and result of one tile, written by a single worker. The data buffer is allocated by
// Detour, so it must either be handed to the mesh or released with dtFree.
struct TileJob {
    int tx = 0, tz = 0;
    std::vector<int> tris;    // indices into the valid triangle list
    std::vector<int> solids;  // indices into BakeContext::solids
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
};

// Input shared by all tiles. Triangle numbers here count the kept triangles only, while the vertex
// indices inside tris still refer to the full vertex list.
struct BakeContext {
    NavBakeSettings s;
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // valid triangles only
    // One entry per kept triangle: the area plus 1, or RC_NULL_AREA for a surface that is solid
    // but not to be walked on.
    std::vector<unsigned char> rcAreas;
    std::vector<std::vector<int>> solids;           // valid triangle indices of each solid
    std::vector<std::array<float, 4>> solidBounds;  // min x, min z, max x, max z
    float bmin[3], bmax[3];
    // Counted in cells: height and climb in steps of cellHeight, radius and border in steps of
    // cellSize.
    int walkableHeight, walkableClimb, walkableRadius, borderSize;
    float tileWorld;
};

/// Fills the inside of a closed convex volume: Recast only rasterizes surfaces, so without
/// this a tall box would leave walkable ground inside it.
void fillSolid(const BakeContext& b, int solid, rcHeightfield& hf, int mergeThreshold,
               rcContext& ctx) {
    const std::array<float, 4>& box = b.solidBounds[solid];
    const float cs = hf.cs, ch = hf.ch;
    // The solid's footprint in cells, cut to this tile's grid. With hf.bmin at 0 and cells of 0.3,
    // a box from x = 1.0 to 2.0 covers columns 3 to 6.
    int x0 = std::max(0, static_cast<int>(std::floor((box[0] - hf.bmin[0]) / cs)));
    int z0 = std::max(0, static_cast<int>(std::floor((box[1] - hf.bmin[2]) / cs)));
    int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((box[2] - hf.bmin[0]) / cs)));
    int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((box[3] - hf.bmin[2]) / cs)));
    const std::vector<int>& tris = b.solids[solid];
    for (int iz = z0; iz <= z1; ++iz) {
        for (int ix = x0; ix <= x1; ++ix) {
            float px = hf.bmin[0] + (ix + 0.5f) * cs, pz = hf.bmin[2] + (iz + 0.5f) * cs;
            float lo = 1e30f, hi = -1e30f;
            unsigned char topArea = RC_NULL_AREA;
            // Follows a vertical line through the cell's centre and keeps its lowest and highest
            // crossing with the surface. All that lies between them is inside, which holds only
            // for convex volumes.
            for (int t : tris) {
                const float* a = &b.verts[3 * b.tris[3 * t]];
                const float* c1 = &b.verts[3 * b.tris[3 * t + 1]];
                const float* c2 = &b.verts[3 * b.tris[3 * t + 2]];
                float d = (c1[2] - c2[2]) * (a[0] - c2[0]) + (c2[0] - c1[0]) * (a[2] - c2[2]);
                if (std::abs(d) < 1e-9f) continue;  // a wall seen edge-on
                float l1 = ((c1[2] - c2[2]) * (px - c2[0]) + (c2[0] - c1[0]) * (pz - c2[2])) / d;
                float l2 = ((c2[2] - a[2]) * (px - c2[0]) + (a[0] - c2[0]) * (pz - c2[2])) / d;
                float l3 = 1 - l1 - l2;
                // Barycentric weights: a negative one puts the point outside the triangle. The
                // small slack lets a point on an edge shared by two triangles hit at least one of
                // them.
                if (l1 < -1e-5f || l2 < -1e-5f || l3 < -1e-5f) continue;
                float y = l1 * a[1] + l2 * c1[1] + l3 * c2[1];
                lo = std::min(lo, y);
                // The filled column takes the area of its topmost surface, so a walkable roof
                // stays walkable.
                if (y > hi) hi = y, topArea = b.rcAreas[t];
            }
            // Without two different heights the line misses the volume or only grazes it.
            if (!(hi > lo)) continue;
            // Rounded outwards: with bmin 0 and ch 0.2, a volume from 0.1 to 1.5 spans 0.5 to 7.5
            // steps and fills 0 to 8. The clamp keeps both values within what a span can hold
            // before they are narrowed to 16 bits.
            int smin = static_cast<int>(std::floor((lo - hf.bmin[1]) / ch));
            int smax = static_cast<int>(std::ceil((hi - hf.bmin[1]) / ch));
            smin = std::clamp(smin, 0, RC_SPAN_MAX_HEIGHT);
            smax = std::clamp(smax, 0, RC_SPAN_MAX_HEIGHT);
            if (smax > smin)
                rcAddSpan(&ctx, hf, ix, iz, static_cast<unsigned short>(smin),
                          static_cast<unsigned short>(smax), topArea, mergeThreshold);
        }
    }
}

void buildTile(const BakeContext& b, TileJob& job, rcContext& ctx) {
    const NavBakeSettings& s = b.s;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = b.walkableHeight;
    cfg.walkableClimb = b.walkableClimb;
    cfg.walkableRadius = b.walkableRadius;
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = s.maxEdgeError;
    // Recast wants cell counts: an area of 2 with cells of 0.25 becomes 2 / 0.0625 = 32.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (s.cellSize * s.cellSize));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = b.borderSize;
    // The grid reaches past the tile by the border on each side, so that erosion and regions take
    // the neighbouring geometry into account and adjacent tiles meet at their shared edge. A tile
    // of 64 with a border of 5 gives 74 cells.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    cfg.bmin[0] = b.bmin[0] + job.tx * b.tileWorld - cfg.borderSize * cfg.cs;
    // Each tile uses the height range of the whole scene, so heights are rounded from the same
    // base and neighbouring tiles line up.
    cfg.bmin[1] = b.bmin[1];
    cfg.bmin[2] = b.bmin[2] + job.tz * b.tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = b.bmin[0] + (job.tx + 1) * b.tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = b.bmax[1];
    cfg.bmax[2] = b.bmin[2] + (job.tz + 1) * b.tileWorld + cfg.borderSize * cfg.cs;

    RcPtr<rcHeightfield> hf(rcAllocHeightfield());
    if (!hf ||
        !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return;
    // The indices stay global, so Recast gets the full vertex array and only the index list is cut
    // down to this tile.
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    tris.reserve(job.tris.size() * 3);
    areas.reserve(job.tris.size());
    for (int t : job.tris) {
        tris.insert(tris.end(), {b.tris[3 * t], b.tris[3 * t + 1], b.tris[3 * t + 2]});
        areas.push_back(b.rcAreas[t]);
    }
    if (!rcRasterizeTriangles(&ctx, b.verts.data(), static_cast<int>(b.verts.size() / 3),
                              tris.data(), areas.data(), static_cast<int>(areas.size()), *hf,
                              cfg.walkableClimb))
        return;
    // Must follow the surfaces and precede the filters: the filled columns swallow floor spans
    // inside a solid, and the filters have to judge the merged result.
    for (int solid : job.solids)
        fillSolid(b, solid, *hf, cfg.walkableClimb, ctx);
    // The order matters: this pass makes low steps walkable again and would undo part of the ledge
    // filter if it ran after it.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return;
    // The later steps need only the compact field, and several tiles may be in progress at once,
    // so this memory is released early.
    hf.reset();
    if (chf->spanCount == 0) return;
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return;
    // rcBuildRegions grows its regions from this distance field, so it has to come first.
    if (!rcBuildDistanceField(&ctx, *chf)) return;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return;

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return;
    if (cset->nconts == 0) return;
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return;
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return;
    // Vertex indices are 16 bits wide, and 0xffff is taken as the null mark.
    if (pmesh->npolys == 0 || pmesh->nverts >= 0xffff) return;

    // Recast area k + 1 carries our area k; Detour gets area k and filter flag 1 << k.
    for (int i = 0; i < pmesh->npolys; ++i) {
        int area = pmesh->areas[i] == RC_NULL_AREA ? 0 : pmesh->areas[i] - 1;
        if (area >= kNavMaxAreas) area = 0;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        // Recast area 3, for example, becomes area 2 with flag 1 << 2 = 4.
        pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    p.tileX = job.tx;
    p.tileY = job.tz;
    p.tileLayer = 0;
    for (int k = 0; k < 3; ++k) {
        p.bmin[k] = pmesh->bmin[k];
        p.bmax[k] = pmesh->bmax[k];
    }
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Detour copies its input into one block of its own, so the Recast objects can be freed when
    // this function returns.
    if (!dtCreateNavMeshData(&p, &data, &size)) return;
    job.data = data;
    job.size = size;
    job.polys = pmesh->npolys;
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::bake(const NavBakeInput& input, NavBakeReport* report) {
    auto started = std::chrono::steady_clock::now();
    NavBakeReport local;
    // The caller's report may be null. If the bake fails, it keeps the counts reached so far, but
    // seconds is set only on success.
    NavBakeReport& r = report ? *report : local;
    r = {};

    BakeContext b;
    b.s = sanitized(input.settings);
    const NavBakeSettings& s = b.s;

    // Keep only triangles whose corners exist and are finite.
    const int nv = static_cast<int>(input.vertices.size());
    // Unusable vertices are copied too, so that the triangles need no renumbering.
    b.verts.reserve(input.vertices.size() * 3);
    for (Vec3 v : input.vertices)
        b.verts.insert(b.verts.end(), {v.x, v.y, v.z});
    const int nt = input.triangleCount();
    // Maps an input triangle to its number among the kept ones, or -1 if it was dropped. Solids
    // name their triangles by input number and are translated through this.
    std::vector<int> validIndex(nt, -1);
    bool haveBounds = false;
    for (int t = 0; t < nt; ++t) {
        const int* idx = &input.triangles[3 * t];
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && idx[k] >= 0 && idx[k] < nv && input.vertices[idx[k]].isFinite();
        if (ok) {
            Vec3 a = input.vertices[idx[0]], c = input.vertices[idx[1]], d = input.vertices[idx[2]];
            // Twice the triangle's area must exceed 1e-6. Legs of 0.1 mm at a right angle give
            // 1e-8, squared 1e-16, and the triangle is dropped.
            ok = cross(c - a, d - a).lengthSquared() > 1e-12f;
        }
        if (!ok) {
            ++r.skippedTriangles;
            continue;
        }
        validIndex[t] = static_cast<int>(b.rcAreas.size());
        b.tris.insert(b.tris.end(), {idx[0], idx[1], idx[2]});
        uint8_t area = t < static_cast<int>(input.areas.size()) ? input.areas[t] : 0;
        unsigned char rc = RC_NULL_AREA;
        // The shift by 1 is needed because Recast's null area is 0, which would otherwise make
        // area 0 unwalkable.
        if (area != static_cast<uint8_t>(NavArea::NotWalkable) && area < kNavMaxAreas)
            rc = static_cast<unsigned char>(area + 1);
        b.rcAreas.push_back(rc);
        for (int k = 0; k < 3; ++k) {
            Vec3 v = input.vertices[idx[k]];
            if (!haveBounds) {
                b.bmin[0] = b.bmax[0] = v.x;
                b.bmin[1] = b.bmax[1] = v.y;
                b.bmin[2] = b.bmax[2] = v.z;
                haveBounds = true;
            }
            b.bmin[0] = std::min(b.bmin[0], v.x), b.bmax[0] = std::max(b.bmax[0], v.x);
            b.bmin[1] = std::min(b.bmin[1], v.y), b.bmax[1] = std::max(b.bmax[1], v.y);
            b.bmin[2] = std::min(b.bmin[2], v.z), b.bmax[2] = std::max(b.bmax[2], v.z);
        }
    }
    if (r.skippedTriangles > 0)
        log::warning("Navmesh bake: skipped " + std::to_string(r.skippedTriangles) +
                     " triangles with missing, non-finite or coincident corners");

    const int validTris = static_cast<int>(b.rcAreas.size());
    rcContext ctx(false);
    // Steep triangles stay solid but carry no walkable area.
    rcClearUnwalkableTriangles(&ctx, s.maxSlope, b.verts.data(), nv, b.tris.data(), validTris,
                               b.rcAreas.data());
    bool anyWalkable = std::any_of(b.rcAreas.begin(), b.rcAreas.end(),
                                   [](unsigned char a) { return a != RC_NULL_AREA; });
    // Also covers input without one usable triangle, where bmin and bmax were never set and must
    // not be read below.
    if (!anyWalkable) {
        log::warning("Navmesh bake: the scene has no walkable geometry; there is no navmesh");
        return nullptr;
    }
    for (const NavSolid& solid : input.solids) {
        std::vector<int> tris;
        std::array<float, 4> box = {1e30f, 1e30f, -1e30f, -1e30f};
        for (int t = solid.firstTriangle; t < solid.firstTriangle + solid.triangleCount; ++t) {
            if (t < 0 || t >= nt || validIndex[t] < 0) continue;
            tris.push_back(validIndex[t]);
            for (int k = 0; k < 3; ++k) {
                const float* v = &b.verts[3 * b.tris[3 * validIndex[t] + k]];
                box[0] = std::min(box[0], v[0]), box[1] = std::min(box[1], v[2]);
                box[2] = std::max(box[2], v[0]), box[3] = std::max(box[3], v[2]);
            }
        }
        // The smallest closed shape, a tetrahedron, has four faces.
        if (tris.size() < 4) continue;  // no closed volume is left
        b.solids.push_back(std::move(tris));
        b.solidBounds.push_back(box);
    }

    // Room above the highest surface for an agent to stand on it.
    b.bmax[1] += s.agentHeight;

    // Rounded to the cautious side, with height and radius going up and climb going down. With
    // cellHeight 0.3, a height of 2 needs 7 cells and a climb of 0.4 allows 1.
    b.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    b.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    b.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    b.borderSize = b.walkableRadius + 3;
    b.tileWorld = s.tileSize * s.cellSize;

    int gw = 0, gh = 0;
    rcCalcGridSize(b.bmin, b.bmax, s.cellSize, &gw, &gh);
    // Rounded up: 100 cells at 64 to a tile give (100 + 63) / 64 = 2 tiles.
    r.tilesX = std::max(1, (gw + s.tileSize - 1) / s.tileSize);
    r.tilesZ = std::max(1, (gh + s.tileSize - 1) / s.tileSize);
    // The limit is 1048576 tiles, for example 1024 x 1024. The product is taken in 64 bits because
    // it could overflow an int.
    if (static_cast<int64_t>(r.tilesX) * r.tilesZ > (1 << 20)) {
        log::warning("Navmesh bake: the scene spans " + std::to_string(r.tilesX) + " x " +
                     std::to_string(r.tilesZ) + " tiles, too many; raise cellSize or tileSize");
        return nullptr;
    }

    // Bucket triangles into every tile their footprint (plus the border) touches.
    std::vector<TileJob> jobs(static_cast<size_t>(r.tilesX) * r.tilesZ);
    for (int z = 0; z < r.tilesZ; ++z)
        for (int x = 0; x < r.tilesX; ++x)
            jobs[z * r.tilesX + x].tx = x, jobs[z * r.tilesX + x].tz = z;
    const float border = b.borderSize * s.cellSize;
    for (int t = 0; t < validTris; ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = &b.verts[3 * b.tris[3 * t + k]];
            lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
        }
        // Clamped, because the border reaches past the scene at the outer tiles and a point on the
        // far edge can yield n.
        auto cell = [&](float v, float orig, int n) {
            return std::clamp(static_cast<int>(std::floor((v - orig) / b.tileWorld)), 0, n - 1);
        };
        // Widened by the border because buildTile rasterizes that far beyond its tile, so one
        // triangle can land in several jobs.
        int x0 = cell(lo[0] - border, b.bmin[0], r.tilesX),
            x1 = cell(hi[0] + border, b.bmin[0], r.tilesX);
        int z0 = cell(lo[1] - border, b.bmin[2], r.tilesZ),
            z1 = cell(hi[1] + border, b.bmin[2], r.tilesZ);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                jobs[z * r.tilesX + x].tris.push_back(t);
    }
    for (size_t i = 0; i < b.solids.size(); ++i) {
        const std::array<float, 4>& box = b.solidBounds[i];
        auto cell = [&](float v, float orig, int n) {
            return std::clamp(static_cast<int>(std::floor((v - orig) / b.tileWorld)), 0, n - 1);
        };
        int x0 = cell(box[0] - border, b.bmin[0], r.tilesX);
        int x1 = cell(box[2] + border, b.bmin[0], r.tilesX);
        int z0 = cell(box[1] - border, b.bmin[2], r.tilesZ);
        int z1 = cell(box[3] + border, b.bmin[2], r.tilesZ);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                jobs[z * r.tilesX + x].solids.push_back(static_cast<int>(i));
    }

    // Tiles are independent: bake them on worker threads, then add them in grid order.
    int workers = s.threads > 0 ? s.threads : static_cast<int>(std::thread::hardware_concurrency());
    workers = std::clamp(workers, 1, std::min(64, static_cast<int>(jobs.size())));
    std::atomic<size_t> next{0};
    auto work = [&] {
        rcContext wctx(false);
        // The atomic counter hands each index to exactly one thread, so the jobs need no lock.
        for (size_t i = next++; i < jobs.size(); i = next++)
            if (!jobs[i].tris.empty()) buildTile(b, jobs[i], wctx);
    };
    {
        // The calling thread takes tiles too.
        std::vector<std::thread> pool;
        for (int i = 1; i < workers; ++i)
            pool.emplace_back(work);
        work();
        // Joining makes the workers' results visible to this thread, so no job's result may be
        // read before it.
        for (auto& th : pool)
            th.join();
    }

    // The largest polygon count goes into the layout, so all tiles must be finished before the
    // mesh is created.
    int maxPolys = 1, built = 0;
    for (const TileJob& j : jobs)
        if (j.data) maxPolys = std::max(maxPolys, j.polys), ++built;
    auto freeAll = [&] {
        for (TileJob& j : jobs)
            if (j.data) dtFree(j.data), j.data = nullptr;
    };
    if (built == 0) {
        log::warning(
            "Navmesh bake: no walkable surface is large enough for the agent; there is no navmesh");
        return nullptr;
    }

    NavMeshLayout layout;
    layout.orig = {b.bmin[0], b.bmin[1], b.bmin[2]};
    layout.tileWorld = b.tileWorld;
    layout.tilesX = r.tilesX;
    layout.tilesZ = r.tilesZ;
    layout.maxPolysPerTile = maxPolys;
    layout.minY = b.bmin[1];
    layout.maxY = b.bmax[1];
    std::string error;
    std::unique_ptr<NavMesh> mesh = NavMeshBuilder::create(layout, s, input.hash(), &error);
    if (!mesh) {
        // Without a mesh nothing takes over the tile buffers, so they are released here.
        freeAll();
        log::warning("Navmesh bake: " + error);
        return nullptr;
    }
    for (TileJob& j : jobs) {
        if (!j.data) continue;
        // An accepted buffer is left to the mesh and the job merely forgets its pointer; a refused
        // one still belongs to the job and is freed here.
        bool added = NavMeshBuilder::addTile(*mesh, j.data, j.size);
        if (!added) {
            dtFree(j.data);
            log::warning("Navmesh bake: tile " + std::to_string(j.tx) + "," + std::to_string(j.tz) +
                         " was refused by the mesh");
        }
        j.data = nullptr;
        if (!added) continue;
        r.polygons += j.polys;
        ++r.tilesBuilt;
    }
    // By now each buffer has been handed over or freed, so this exit does not need freeAll.
    if (!NavMeshBuilder::finish(*mesh, &error)) {
        log::warning("Navmesh bake: " + error);
        return nullptr;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return mesh;
}

}  // namespace grit
