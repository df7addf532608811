// The navmesh and its queries: paths, nearest points, rays.
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_log.h"
#include "engine/nav/nav_mesh_internal.h"

namespace grit {

namespace {
// Capacity of polys_. A corridor that needs more polygons is cut off before the destination, and
// calculatePath then reports it as partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;

// Detour takes its random source as a plain function pointer with no user argument, so
// randomPointInCircle lends its generator to drawUnit through this pointer.
thread_local Random* tlRandom = nullptr;
// Call only while tlRandom is set. The cap is the largest float below 1, so a draw of exactly 1
// still fits the range.
float drawUnit() {
    // Detour wants [0, 1).
    return std::min(tlRandom->value(), 0.99999994f);
}

bool finite(float v) {
    return std::isfinite(v);
}
float horizontalDistance(Vec3 a, Vec3 b) {
    return Vec2(a.x - b.x, a.z - b.z).length();
}
}  // namespace

// Leaves mesh_ and query_ null; NavMeshBuilder fills them in. The path buffers get their full size
// here and are reused by each calculatePath call.
NavMesh::NavMesh()
    : filterAll_(std::make_unique<dtQueryFilter>()),
      filterScratch_(std::make_unique<dtQueryFilter>()),
      polys_(kMaxPathPolys),
      straight_(3 * kMaxCorners) {
    filterAll_->setIncludeFlags(0xffff);
    filterAll_->setExcludeFlags(0);
}

// The query refers to the mesh, so it goes first. Either pointer may still be null when building
// stopped early, which Detour's free functions accept.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMeshBuilder::create(const NavMeshLayout& layout,
                                                const NavBakeSettings& s, uint64_t hash,
                                                std::string* error) {
    // Bits needed to number v items, after rounding up to a power of two: 100 becomes 128, so 7
    // bits.
    auto bits = [](unsigned int v) { return static_cast<int>(dtIlog2(dtNextPow2(v))); };
    int maxTiles = layout.tilesX * layout.tilesZ;
    // The negated comparison also turns away a NaN tile size.
    if (maxTiles <= 0 || layout.maxPolysPerTile <= 0 || !(layout.tileWorld > 0)) {
        if (error) *error = "empty tile grid";
        return nullptr;
    }
    // A 32-bit polygon reference holds a salt, a tile index and a polygon index, and Detour
    // insists on at least 10 salt bits, which leaves 22. 1024 tiles (10 bits) of 4096 polygons (12
    // bits) just fit; 1025 tiles need 11 bits and are refused.
    if (bits(static_cast<unsigned>(maxTiles)) +
            bits(static_cast<unsigned>(layout.maxPolysPerTile)) >
        22) {
        if (error)
            *error = "the scene needs " + std::to_string(maxTiles) + " tiles of up to " +
                     std::to_string(layout.maxPolysPerTile) +
                     " polygons, more than polygon references can address; raise tileSize or "
                     "cellSize";
        return nullptr;
    }
    // The constructor is private and open to this friend only, so std::make_unique could not call
    // it.
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = s;
    mesh->hash_ = hash;
    mesh->worldMinY_ = layout.minY;
    mesh->worldMaxY_ = layout.maxY;
    mesh->tilesX_ = layout.tilesX;
    mesh->tilesZ_ = layout.tilesZ;
    mesh->mesh_ = dtAllocNavMesh();
    dtNavMeshParams p{};
    p.orig[0] = layout.orig.x, p.orig[1] = layout.orig.y, p.orig[2] = layout.orig.z;
    p.tileWidth = p.tileHeight = layout.tileWorld;
    p.maxTiles = maxTiles;
    p.maxPolys = layout.maxPolysPerTile;
    if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(&p))) {
        if (error) *error = "the tile grid was refused";
        return nullptr;
    }
    return mesh;
}

// DT_TILE_FREE_DATA makes the mesh release the buffer itself. When this returns false the buffer
// still belongs to the caller.
bool NavMeshBuilder::addTile(NavMesh& mesh, unsigned char* data, int size) {
    return dtStatusSucceed(mesh.mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr));
}

// Must succeed before any query runs, because the query methods use query_ without a null check.
bool NavMeshBuilder::finish(NavMesh& mesh, std::string* error) {
    mesh.query_ = dtAllocNavMeshQuery();
    if (!mesh.query_ || dtStatusFailed(mesh.query_->init(mesh.mesh_, kQueryNodes))) {
        if (error) *error = "the query object could not be made";
        return false;
    }
    return true;
}

int NavMesh::tileCount() const {
    const dtNavMesh* m = mesh_;
    int n = 0;
    // getMaxTiles counts slots, not tiles; a slot without a header is empty.
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (m->getTile(i)->header) ++n;
    return n;
}

int NavMesh::polygonCount() const {
    const dtNavMesh* m = mesh_;
    int n = 0;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t->header) n += t->header->polyCount;
    return n;
}

void NavMesh::setAreaCost(NavArea area, float cost) {
    // A cost that is not finite or lies below 0.01 is replaced by the neutral 1 rather than
    // clamped, so 0 and -5 both become 1.
    if (!std::isfinite(cost) || cost < 0.01f) cost = 1;
    filterAll_->setAreaCost(static_cast<int>(area), cost);
}

// For any mask but the full one the result is the shared scratch filter, which the next such call
// overwrites, so finish with one filter before asking for another. Copying filterAll_ each time
// carries over the current area costs. Only the low 16 bits of the mask count.
const dtQueryFilter& NavMesh::filter(uint32_t areaMask) const {
    unsigned short include = static_cast<unsigned short>(areaMask & 0xffffu);
    if (include == 0xffff) return *filterAll_;
    *filterScratch_ = *filterAll_;
    filterScratch_->setIncludeFlags(include);
    return *filterScratch_;
}

// Returns 0 when nothing lies in the box, and then leaves nearest untouched. Detour reports
// success even for an empty box, hence the separate test of ref.
unsigned int NavMesh::nearestPoly(Vec3 p, const float* half, const dtQueryFilter& f,
                                  Vec3& nearest) const {
    float c[3] = {p.x, p.y, p.z}, out[3];
    dtPolyRef ref = 0;
    if (dtStatusFailed(query_->findNearestPoly(c, half, &f, &ref, out)) || !ref) return 0;
    nearest = {out[0], out[1], out[2]};
    return ref;
}

unsigned int NavMesh::snap(Vec3 p, const dtQueryFilter& f, Vec3& nearest) const {
    const float half[3] = {snapExtents.x, snapExtents.y, snapExtents.z};
    return nearestPoly(p, half, f, nearest);
}

// If the reference cannot be resolved, the sample still counts as found and its area keeps the
// default.
NavSample NavMesh::foundOn(unsigned int polygon, Vec3 position) const {
    NavSample s;
    s.found = true;
    s.position = position;
    s.polygon = polygon;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(mesh_->getTileAndPolyByRef(polygon, &tile, &poly)))
        s.area = static_cast<NavArea>(poly->getArea());
    return s;
}

// A zero or negative reach fails quietly; only non-finite input raises a warning.
bool NavMesh::queryable(Vec3 point, float reach, NavWarn kind, const char* warning) const {
    if (!point.isFinite() || !finite(reach)) {
        warnings_.warn(kind, warning);
        return false;
    }
    return reach > 0;
}

NavSample NavMesh::samplePosition(Vec3 point, float maxDistance, uint32_t areaMask) const {
    NavSample s;
    if (!queryable(point, maxDistance, NavWarn::SampleNonFinite,
                   "Navmesh sample: the point or radius is not finite"))
        return s;
    float half[3] = {maxDistance, maxDistance, maxDistance};
    Vec3 nearest;
    dtPolyRef ref = nearestPoly(point, half, filter(areaMask), nearest);
    // The search box is a cube, so its corners reach past the sphere. With a maxDistance of 1, a
    // nearest point offset by (0.8, 0.8, 0) is in the cube but about 1.13 away, and is dropped.
    if (!ref || distance(nearest, point) > maxDistance) return s;
    return foundOn(ref, nearest);
}

// Works in three stages: snap both ends to polygons, find the corridor of polygons between them,
// then pull a line of corners through it. Status and corners are reset first, so a reused NavPath
// holds no old corners after an early return.
NavPathStatus NavMesh::calculatePath(Vec3 from, Vec3 to, NavPath& out, uint32_t areaMask) const {
    out.status = NavPathStatus::Invalid;
    out.corners.clear();
    if (!from.isFinite() || !to.isFinite()) {
        warnings_.warn(NavWarn::PathNonFinite, "Navmesh path: an end point is not finite; no path");
        return out.status;
    }
    // The reference stays good to the end because nothing below asks for another filter.
    const dtQueryFilter& f = filter(areaMask);
    Vec3 start, end;
    dtPolyRef startRef = snap(from, f, start);
    if (!startRef) {
        warnings_.warn(NavWarn::PathStartOff,
                       "Navmesh path: the start is not on the navmesh; no path");
        return out.status;
    }
    dtPolyRef endRef = snap(to, f, end);
    if (!endRef) {
        warnings_.warn(NavWarn::PathEndOff,
                       "Navmesh path: the destination is not on the navmesh; no path");
        return out.status;
    }
    float sp[3] = {start.x, start.y, start.z}, ep[3] = {end.x, end.y, end.z};
    int count = 0;
    dtStatus st =
        query_->findPath(startRef, endRef, sp, ep, &f, polys_.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return out.status;
    // Detour flags a search that could not reach the goal; comparing the last polygon as well
    // catches a corridor that ended early for another reason.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys_[count - 1] != endRef;
    if (partial) {
        // The path ends short: aim the corners at the nearest point of its last polygon.
        float closest[3];
        if (dtStatusSucceed(query_->closestPointOnPoly(polys_[count - 1], ep, closest, nullptr)))
            dtVcopy(ep, closest);
    }
    int corners = 0;
    // With options 0 Detour emits corners where the line turns, plus both ends, and not a point at
    // each polygon crossing. straight_ receives them as x, y, z triples.
    st = query_->findStraightPath(sp, ep, polys_.data(), count, straight_.data(), nullptr, nullptr,
                                  &corners, kMaxCorners, 0);
    if (dtStatusFailed(st) || corners == 0) return out.status;
    out.corners.resize(corners);
    for (int i = 0; i < corners; ++i)
        out.corners[i] = {straight_[3 * i], straight_[3 * i + 1], straight_[3 * i + 2]};
    // The corridor may be complete while the requested point was off the mesh. With endTolerance
    // at 0.5, a destination 0.8 beyond the edge still snaps within snapExtents but yields a
    // partial path.
    if (!partial && (horizontalDistance(to, end) > endTolerance ||
                     std::abs(to.y - end.y) > settings_.agentHeight))
        partial = true;
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return out.status;
}

// The start is snapped first, while the target is used as given and only steers the slide. A start
// off the mesh gives a failed sample without a warning.
NavSample NavMesh::moveAlongSurface(Vec3 from, Vec3 to, uint32_t areaMask) const {
    NavSample s;
    if (!from.isFinite() || !to.isFinite()) {
        warnings_.warn(NavWarn::MoveNonFinite, "Navmesh move: a point is not finite; not moved");
        return s;
    }
    const dtQueryFilter& f = filter(areaMask);
    Vec3 start;
    dtPolyRef ref = snap(from, f, start);
    if (!ref) return s;
    float sp[3] = {start.x, start.y, start.z}, ep[3] = {to.x, to.y, to.z}, result[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    if (dtStatusFailed(query_->moveAlongSurface(ref, sp, ep, &f, result, visited, &nvisited, 16)) ||
        nvisited == 0)
        return s;
    // Detour's slide does not settle the result onto the surface height, so the height is looked
    // up on the last polygon visited. If that fails, the slide's own height stays.
    float h = result[1];
    if (dtStatusSucceed(query_->getPolyHeight(visited[nvisited - 1], result, &h))) result[1] = h;
    s.found = true;
    s.position = {result[0], result[1], result[2]};
    s.polygon = visited[nvisited - 1];
    return s;
}

// Measured from the snapped point, not the one passed in. Polygons shut out by areaMask count as
// walls.
NavWallHit NavMesh::distanceToWall(Vec3 point, float maxDistance, uint32_t areaMask) const {
    NavWallHit w;
    if (!queryable(point, maxDistance, NavWarn::WallNonFinite,
                   "Navmesh wall distance: the point or radius is not finite"))
        return w;
    const dtQueryFilter& f = filter(areaMask);
    Vec3 c;
    dtPolyRef ref = snap(point, f, c);
    if (!ref) return w;
    float cp[3] = {c.x, c.y, c.z}, hitPos[3] = {c.x, c.y, c.z}, hitNormal[3] = {0, 0, 0};
    float dist = maxDistance;
    if (dtStatusFailed(
            query_->findDistanceToWall(ref, cp, maxDistance, &f, &dist, hitPos, hitNormal)))
        return w;
    w.distance = dist;
    // Detour hands back the search radius itself when it meets no edge, so the comparison must be
    // strict. Then hit stays false and distance equals maxDistance.
    if (!(dist < maxDistance)) return w;  // no edge within reach
    w.hit = true;
    w.position = {hitPos[0], hitPos[1], hitPos[2]};
    // Detour's normal runs from the wall to the point and includes height; keep it flat.
    Vec3 n = c - w.position;
    n.y = 0;
    // Within a millimetre of the wall the difference vector has no dependable direction, so the
    // normal comes from the edge itself.
    w.normal = n.length() > 1e-3f ? n.normalized() : edgeNormalAt(w.position, f);
    return w;
}

// Returns a zero vector when the small box around p holds no boundary edge.
Vec3 NavMesh::edgeNormalAt(Vec3 p, const dtQueryFilter& f) const {
    // The point lies on the boundary (a sample of a spot inside an obstacle does): take the
    // nearest boundary edge and its inward perpendicular.
    const float half[3] = {0.25f, settings_.agentHeight, 0.25f};
    dtPolyRef refs[32];
    int count = 0;
    if (dtStatusFailed(query_->queryPolygons(&p.x, half, &f, refs, &count, 32))) return {};
    float best = 1e30f;
    Vec3 normal;
    for (int i = 0; i < count; ++i) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(mesh_->getTileAndPolyByRef(refs[i], &tile, &poly))) continue;
        // The average of the vertices lies inside a convex polygon, so it shows below which side
        // of an edge is inward.
        float cx = 0, cz = 0;
        for (int j = 0; j < poly->vertCount; ++j) {
            cx += tile->verts[poly->verts[j] * 3] / poly->vertCount;
            cz += tile->verts[poly->verts[j] * 3 + 2] / poly->vertCount;
        }
        for (int j = 0; j < poly->vertCount; ++j) {
            // An edge is interior only if some link leads to a polygon the filter accepts. An edge
            // towards an excluded area is therefore treated as boundary, matching the wall search
            // that led here.
            bool linked = false;
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                if (tile->links[k].edge == j) {
                    const dtMeshTile* nt = nullptr;
                    const dtPoly* np = nullptr;
                    // The unchecked lookup is enough because the reference comes from a link
                    // stored in the mesh.
                    mesh_->getTileAndPolyByRefUnsafe(tile->links[k].ref, &nt, &np);
                    linked = linked || (np && (np->flags & f.getIncludeFlags()) != 0 &&
                                        (np->flags & f.getExcludeFlags()) == 0);
                }
            if (linked) continue;
            const float* a = &tile->verts[poly->verts[j] * 3];
            const float* b = &tile->verts[poly->verts[(j + 1) % poly->vertCount] * 3];
            float t = 0;
            float d = dtDistancePtSegSqr2D(&p.x, a, b, t);
            if (d >= best) continue;
            // For an edge from (0, 0) to (2, 0) in x and z this gives (0, 0, 2). With the
            // polygon's centre at (1, -1) the dot product is -2, so it flips and normalizes to (0,
            // 0, -1), pointing inward.
            Vec3 perp{-(b[2] - a[2]), 0, b[0] - a[0]};
            Vec3 mid{a[0] + (b[0] - a[0]) * 0.5f, 0, a[2] + (b[2] - a[2]) * 0.5f};
            if (dot(perp, Vec3{cx - mid.x, 0, cz - mid.z}) < 0) perp = -perp;
            best = d;
            normal = perp.normalized();
        }
    }
    return normal;
}

// Builds the table on the first request for a mask and returns the stored one afterwards. A call
// with a new mask may reallocate areaTables_, so do not hold the reference across calls. A mask of
// 0 gives an empty table.
const NavMesh::AreaTable& NavMesh::areaTable(uint32_t areaMask) const {
    unsigned short include = static_cast<unsigned short>(areaMask & 0xffffu);
    for (const AreaTable& t : areaTables_)
        if (t.include == include) return t;
    // Polygons the mask lets through, with their running total of (horizontal) area.
    AreaTable t;
    t.include = include;
    const dtNavMesh* m = mesh_;
    double total = 0;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m->getTile(ti);
        if (!tile->header) continue;
        dtPolyRef base = m->getPolyRefBase(tile);
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& p = tile->polys[pi];
            // Off-mesh connections are polygons too, but have no surface to stand on.
            if (p.getType() != DT_POLYTYPE_GROUND || !(p.flags & include)) continue;
            // Sums a fan of triangles around the first vertex. dtTriArea2D returns twice the area,
            // so a 2 by 3 rectangle counts as 12; the factor is the same for each polygon and
            // cancels out in the draw.
            float area = 0;
            const float* v0 = &tile->verts[p.verts[0] * 3];
            for (int j = 2; j < p.vertCount; ++j)
                area += std::abs(dtTriArea2D(v0, &tile->verts[p.verts[j - 1] * 3],
                                             &tile->verts[p.verts[j] * 3]));
            if (area <= 0) continue;
            total += area;
            // A reference is the tile's base with the polygon index in its low bits.
            t.polys.push_back(base | static_cast<dtPolyRef>(pi));
            t.cumulative.push_back(total);
        }
    }
    areaTables_.push_back(std::move(t));
    return areaTables_.back();
}

// The first two random numbers in [0, 1) choose a spot on the polygon's flat outline;
// getPolyHeight then replaces its height with that of the detailed surface, if it can.
NavSample NavMesh::pointInPolygon(uint32_t ref, Random& rng) const {
    NavSample s;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return s;
    float verts[3 * DT_VERTS_PER_POLYGON], areas[DT_VERTS_PER_POLYGON], pt[3];
    for (int j = 0; j < poly->vertCount; ++j)
        dtVcopy(&verts[3 * j], &tile->verts[poly->verts[j] * 3]);
    float a = std::min(rng.value(), 0.99999994f), b = std::min(rng.value(), 0.99999994f);
    dtRandomPointInConvexPoly(verts, poly->vertCount, areas, a, b, pt);
    float h = pt[1];
    if (dtStatusSucceed(query_->getPolyHeight(ref, pt, &h))) pt[1] = h;
    s.found = true;
    s.position = {pt[0], pt[1], pt[2]};
    s.polygon = ref;
    s.area = static_cast<NavArea>(poly->getArea());
    return s;
}

NavSample NavMesh::randomPoint(Random& rng, uint32_t areaMask) const {
    const AreaTable& t = areaTable(areaMask);
    if (t.polys.empty()) return {};
    // A polygon by its share of the area, then a uniform point inside it.
    double pick = rng.value() * t.cumulative.back();
    // Takes the first polygon whose running total reaches pick. With areas 2 and 6 the totals are
    // 2 and 8: a draw of 0.5 gives pick 4 and the second polygon, while draws up to 0.25 give the
    // first. The clamp below keeps the index in range.
    size_t i =
        std::lower_bound(t.cumulative.begin(), t.cumulative.end(), pick) - t.cumulative.begin();
    return pointInPolygon(t.polys[std::min(i, t.polys.size() - 1)], rng);
}

// Tries plain draws in the disc first, then falls back to Detour's search around a start polygon,
// and finally to the point nearest the centre.
NavSample NavMesh::randomPointInCircle(Vec3 center, float radius, Random& rng,
                                       uint32_t areaMask) const {
    NavSample s;
    if (!queryable(center, radius, NavWarn::RandomNonFinite,
                   "Navmesh random point: the centre or radius is not finite"))
        return s;
    const dtQueryFilter& f = filter(areaMask);
    // Uniform draws in the disc, kept when they fall on the mesh: uniform over its area.
    const float half[3] = {0.05f, snapExtents.y, 0.05f};
    for (int attempt = 0; attempt < 24; ++attempt) {
        Vec2 d = rng.insideUnitCircle() * radius;
        float p[3] = {center.x + d.x, center.y, center.z + d.y}, out[3];
        dtPolyRef ref = 0;
        bool over = false;
        // Requiring over accepts only draws directly above or below a polygon. Without it, misses
        // near an edge would be pulled onto that edge and crowd there.
        if (dtStatusFailed(query_->findNearestPoly(p, half, &f, &ref, out, &over)) || !ref || !over)
            continue;
        Vec3 q{out[0], out[1], out[2]};
        if (horizontalDistance(q, center) > radius) continue;
        return foundOn(ref, q);
    }
    // The mesh covers little of the circle: points of polygons touching it, kept inside it.
    const float box[3] = {std::max(radius, snapExtents.x), snapExtents.y,
                          std::max(radius, snapExtents.z)};
    Vec3 c;
    dtPolyRef startRef = nearestPoly(center, box, f, c);
    // This check also backs the last resort below, which returns c without testing it again.
    if (!startRef || horizontalDistance(c, center) > radius) return s;
    float cp[3] = {c.x, c.y, c.z};
    // drawUnit reads this during the search. The loop leaves by break, not return, so that the
    // pointer is always cleared and never outlives rng.
    tlRandom = &rng;
    for (int attempt = 0; attempt < 32 && !s.found; ++attempt) {
        dtPolyRef ref = 0;
        float pt[3];
        if (dtStatusFailed(query_->findRandomPointAroundCircle(startRef, cp, radius, &f, drawUnit,
                                                               &ref, pt)) ||
            !ref)
            break;
        Vec3 p{pt[0], pt[1], pt[2]};
        // Detour picks polygons that touch the circle, and a point in such a polygon may still lie
        // outside it.
        if (horizontalDistance(p, center) <= radius) {
            s.found = true;
            s.position = p;
            s.polygon = ref;
        }
    }
    tlRandom = nullptr;
    if (!s.found) {
        // The start polygon's nearest point itself lies in the circle.
        s.found = true;
        s.position = c;
        s.polygon = startRef;
    }
    return s;
}

void NavMesh::debugLines(std::vector<NavDebugLine>& out) const {
    const Color boundary{0.1f, 0.9f, 0.9f, 1.0f};
    const Color inner{0.1f, 0.5f, 0.6f, 0.35f};
    // Raises the lines slightly so that they do not flicker against the surface they trace.
    const float lift = 0.02f;
    const dtNavMesh* m = mesh_;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m->getTile(ti);
        if (!tile->header) continue;
        for (int pi = 0; pi < tile->header->polyCount; ++pi) {
            const dtPoly& p = tile->polys[pi];
            if (p.getType() != DT_POLYTYPE_GROUND) continue;
            for (int j = 0; j < p.vertCount; ++j) {
                // Detour stores 0 for no neighbour, a DT_EXT_LINK flag for a tile border, and
                // otherwise the neighbour's index plus one. For polygon 5 a value of 3 means
                // polygon 2, which has already drawn the edge. Tile-border edges are not filtered
                // this way, so both tiles may draw them.
                unsigned short nei = p.neis[j];
                bool isBoundary = nei == 0;
                // Inner edges are shared: draw each once.
                if (!isBoundary && !(nei & DT_EXT_LINK) && nei - 1 < pi) continue;
                const float* a = &tile->verts[p.verts[j] * 3];
                const float* b = &tile->verts[p.verts[(j + 1) % p.vertCount] * 3];
                out.push_back({{a[0], a[1] + lift, a[2]},
                               {b[0], b[1] + lift, b[2]},
                               isBoundary ? boundary : inner});
            }
        }
    }
}

}  // namespace grit
