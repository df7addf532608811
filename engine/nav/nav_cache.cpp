// The cache-file image of a baked mesh. Detour's tile loading trusts its bytes (indices,
// counts, offsets), so every field a tile carries is checked before a tile reaches it.
#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/nav/nav_hash.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_internal.h"

namespace grit {

namespace {

// Exactly eight characters with no terminating zero, so it is copied and compared by size, never
// as a C string.
constexpr char kMagic[8] = {'G', 'R', 'I', 'T', 'N', 'A', 'V', 'M'};
// Raise this when the meaning or order of stored fields changes. The headerBytes check notices
// only a change of the header's size, so two swapped fields of equal size would otherwise be read
// as each other.
constexpr uint32_t kVersion = 1;

// Copied to and from the file as raw bytes, so field order, widths and padding are the file format
// itself. The payload follows directly: tileCount records, each with its tile bytes.
struct FileHeader {
    char magic[8];
    uint32_t version;
    uint32_t headerBytes;
    // Identifies the geometry and settings the mesh was baked from. It is also the seed of the
    // payload checksum.
    uint64_t inputHash;
    uint64_t payloadChecksum;
    uint64_t payloadBytes;
    float orig[3];
    float tileWorld;
    int32_t tilesX, tilesZ;
    int32_t maxPolysPerTile;
    int32_t tileCount;
    float minY, maxY;
    float settings[NavBakeSettings::kPackedFloats];
    int32_t tileSize;
    int32_t reserved;
};

// Precedes each tile's bytes in the payload. It takes 16 bytes, a multiple of 8, so with padded
// tile data each record starts at a multiple of 8 within the payload.
struct TileRecord {
    int32_t tx, tz;
    // The tile's true byte count, without the padding that follows it in the file.
    uint32_t size;
    uint32_t reserved;
};

// Inverse of NavBakeSettings::packFloats.
NavBakeSettings unpackSettings(const float* f, int tileSize) {
    // The indices must follow the order packFloats writes. tileSize is a whole number and travels
    // in its own header field.
    NavBakeSettings s;
    s.agentRadius = f[0], s.agentHeight = f[1], s.maxClimb = f[2], s.maxSlope = f[3];
    s.cellSize = f[4], s.cellHeight = f[5], s.minRegionArea = f[6], s.mergeRegionArea = f[7];
    s.maxEdgeLength = f[8], s.maxEdgeError = f[9], s.detailSampleDistance = f[10];
    s.detailSampleMaxError = f[11];
    s.tileSize = tileSize;
    return s;
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16. Writer and reader must both step
// by this amount, or the next record is read from the wrong place.
size_t padded(size_t n) {
    return (n + 7) & ~size_t(7);
}

// Far beyond any level, small enough that squared distances across it stay finite floats.
constexpr float kMaxWorldExtent = 1.0e6f;
// With the largest accepted tileSize of 1024 cells, this caps a tile's side at 102400 units.
constexpr float kMaxCellSize = 100.0f;

// Returns false so that a bool check can return it directly. Functions returning a pointer write
// `fail(...), nullptr`, which stores the text and discards the false. A null error drops the text.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

/// Checks one Detour tile image against the grid it claims to belong to.
bool validateTile(const unsigned char* data, uint32_t size, int tx, int tz,
                  const NavMeshLayout& layout, const NavBakeSettings& s, std::string* error) {
    // The header is copied out only once the data is known to hold it. The arrays behind it are
    // read in place further down, so the caller must pass aligned data.
    if (size < sizeof(dtMeshHeader)) return fail(error, "tile shorter than its header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
        return fail(error, "tile magic or version");
    // Detour numbers tiles by x and y; the grid's z is Detour's y.
    if (h.x != tx || h.y != tz || h.layer != 0)
        return fail(error, "tile position does not match its record");
    // Together with the 64-bit sums below, these limits keep the size arithmetic from overflowing.
    // The order of tests matters too: polyCount is bounded before it is doubled for the node
    // limit.
    constexpr int kMaxCount = 1 << 20;
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // Polygons name their vertices with 16-bit indices, hence the 0xffff limit. Detail meshes are
    // looked up by polygon number, so there must be one per polygon. Off-mesh connections are not
    // accepted, which leaves offMeshBase equal to polyCount.
    if (!inRange(h.polyCount, 1, kMaxCount) || !inRange(h.vertCount, 3, 0xffff) ||
        !inRange(h.maxLinkCount, 0, kMaxCount * 8) || h.detailMeshCount != h.polyCount ||
        !inRange(h.detailVertCount, 0, kMaxCount) || !inRange(h.detailTriCount, 0, kMaxCount) ||
        !inRange(h.bvNodeCount, 0, h.polyCount * 2) || h.offMeshConCount != 0 ||
        h.offMeshBase != h.polyCount || h.polyCount > layout.maxPolysPerTile)
        return fail(error, "tile counts out of range");
    // Detour aligns every section of a tile to 4 bytes, so 10 bytes take up 12.
    auto a4 = [](uint64_t n) { return (n + 3) & ~uint64_t(3); };
    // The sections are summed in the order Detour lays them out. Demanding an exact match, not
    // just enough bytes, ties every count to the real data, so the section pointers taken later
    // cannot run past its end.
    uint64_t expected =
        a4(sizeof(dtMeshHeader)) + a4(12ull * h.vertCount) +
        a4(sizeof(dtPoly) * uint64_t(h.polyCount)) + a4(sizeof(dtLink) * uint64_t(h.maxLinkCount)) +
        a4(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount)) + a4(12ull * h.detailVertCount) +
        a4(4ull * h.detailTriCount) + a4(sizeof(dtBVNode) * uint64_t(h.bvNodeCount)) +
        a4(sizeof(dtOffMeshConnection) * uint64_t(h.offMeshConCount));
    if (expected != size) return fail(error, "tile size does not match its counts");

    // Bounds: inside the tile's cell of the grid (and the world's height range).
    const float slack = s.cellSize * 2;
    // Corner of the tile's cell: with orig.x -50 and tileWorld 20, tile 2 starts at -10 and ends
    // at 10.
    float x0 = layout.orig.x + tx * layout.tileWorld, z0 = layout.orig.z + tz * layout.tileWorld;
    // The finiteness tests come first because a NaN makes each of the following comparisons false
    // and would pass them all.
    if (!finite3(h.bmin) || !finite3(h.bmax) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
        h.bmin[2] > h.bmax[2] || h.bmin[0] < x0 - slack ||
        h.bmax[0] > x0 + layout.tileWorld + slack || h.bmin[2] < z0 - slack ||
        h.bmax[2] > z0 + layout.tileWorld + slack || h.bmin[1] < layout.minY - 2 ||
        h.bmax[1] > layout.maxY + 2)
        return fail(error, "tile bounds lie outside its grid cell");
    if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0 ||
        std::abs(h.walkableHeight - s.agentHeight) > 1e-4f ||
        std::abs(h.walkableRadius - s.agentRadius) > 1e-4f ||
        std::abs(h.walkableClimb - s.maxClimb) > 1e-4f)
        return fail(error, "tile agent settings differ from the mesh's");

    // Each step must repeat the matching term of the size sum above, in the same order, or every
    // later section is read from the wrong offset.
    const unsigned char* p = data + a4(sizeof(dtMeshHeader));
    const float* verts = reinterpret_cast<const float*>(p);
    p += a4(12ull * h.vertCount);
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(p);
    p += a4(sizeof(dtPoly) * uint64_t(h.polyCount));
    p += a4(sizeof(dtLink) * uint64_t(h.maxLinkCount));  // rebuilt by Detour on load
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(p);
    p += a4(sizeof(dtPolyDetail) * uint64_t(h.detailMeshCount));
    const float* dverts = reinterpret_cast<const float*>(p);
    p += a4(12ull * h.detailVertCount);
    const unsigned char* dtris = p;
    p += a4(4ull * h.detailTriCount);
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(p);

    // Measures against the tile's own box, which may itself overhang the cell by the slack. With a
    // cell size of 0.3 a vertex can thus lie up to 1.2 units outside the grid cell.
    const auto insideTile = [&](const float* v) {
        return finite3(v) && v[0] >= h.bmin[0] - slack && v[0] <= h.bmax[0] + slack &&
               v[2] >= h.bmin[2] - slack && v[2] <= h.bmax[2] + slack && v[1] >= h.bmin[1] - 2 &&
               v[1] <= h.bmax[1] + 2;
    };
    for (int i = 0; i < h.vertCount; ++i)
        if (!insideTile(verts + 3 * i)) return fail(error, "tile vertex outside the tile");
    // Detail vertices feed the closest-point queries' squared distances: one far outside the
    // tile makes every distance infinite and leaves Detour without a nearest edge.
    for (int i = 0; i < h.detailVertCount; ++i)
        if (!insideTile(dverts + 3 * i)) return fail(error, "detail vertex outside the tile");
    // Detour links every edge once and every portal edge to up to two polygons across it; it
    // builds the tile's free list of links from the last one down, so a smaller count writes
    // outside the links.
    uint64_t linksNeeded = 0;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = polys[i];
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
            poly.getType() != DT_POLYTYPE_GROUND || poly.getArea() >= kNavMaxAreas)
            return fail(error, "polygon header");
        // One link for each edge, with two more added below for each portal edge: a quad with a
        // single portal edge needs 4 + 2 = 6.
        linksNeeded += poly.vertCount;
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) return fail(error, "polygon vertex index");
            // Three cases: 0 is an edge without a neighbour, a plain value is the neighbour's
            // index plus one, and DT_EXT_LINK marks a portal whose low bits give its side. Because
            // of the plus one, a value equal to polyCount is still valid.
            unsigned short nei = poly.neis[j];
            if (nei & DT_EXT_LINK) {
                if ((nei & ~DT_EXT_LINK) > 7) return fail(error, "polygon portal direction");
                linksNeeded += 2;
            } else if (nei > h.polyCount) {
                return fail(error, "polygon neighbour index");
            }
        }
        // The base offsets are 32-bit, so the sums are made in 64 bits; otherwise 0xffffffff + 2
        // would wrap to 1 and pass.
        const dtPolyDetail& d = details[i];
        // Closest-point queries walk the detail triangles and need at least one.
        if (d.triCount < 1 || uint64_t(d.vertBase) + d.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(d.triBase) + d.triCount > uint64_t(h.detailTriCount))
            return fail(error, "detail mesh range");
        // Detour's nearest-edge search over the detail triangles assumes it finds an edge: it
        // skips inner edges seen from their higher index, and boundary-only searches skip every
        // inner edge. Triangles with repeated corners, or a polygon without a boundary edge,
        // would leave it with none.
        bool boundaryEdge = false;
        for (int t = 0; t < d.triCount; ++t) {
            // Four bytes per triangle: three corner indices, then the packed edge flags.
            const unsigned char* tri = dtris + 4ull * (d.triBase + t);
            for (int k = 0; k < 3; ++k) {
                // Corners below the polygon's vertCount are its own vertices, and later ones are
                // detail vertices counted from vertBase. With 5 polygon and 2 detail vertices, 0
                // to 6 are valid and 7 is refused.
                if (tri[k] >= poly.vertCount + d.vertCount)
                    return fail(error, "detail triangle index");
                if (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY)
                    boundaryEdge = true;
            }
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                return fail(error, "detail triangle with repeated corners");
        }
        if (!boundaryEdge) return fail(error, "detail mesh without a boundary edge");
    }
    // Can be judged only after the loop, once every polygon has added its edges.
    if (uint64_t(h.maxLinkCount) < linksNeeded)
        return fail(error, "link count " + std::to_string(h.maxLinkCount) + " below the " +
                               std::to_string(linksNeeded) + " its polygons need");
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const dtBVNode& n = nodes[i];
        // A leaf holds a polygon index. A negative value tells Detour how many nodes to skip when
        // the box is missed. In a tree of 8 nodes, -5 at node 3 lands on 8, just past the end, and
        // is accepted; -6 would land on 9 and is refused. The 64-bit difference also copes with
        // the most negative int.
        if (n.i >= 0 ? n.i >= h.polyCount : int64_t(i) - int64_t(n.i) > h.bvNodeCount)
            return fail(error, "bounding volume node index");
        for (int k = 0; k < 3; ++k)
            if (n.bmin[k] > n.bmax[k]) return fail(error, "bounding volume node bounds");
    }
    return true;
}

}  // namespace

std::vector<uint8_t> NavMesh::serialize() const {
    const dtNavMesh* m = mesh_;
    // Zeroed so that tileCount can be counted up in the loop and the reserved field has a fixed
    // value.
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof(kMagic));
    h.version = kVersion;
    h.headerBytes = sizeof(FileHeader);
    h.inputHash = hash_;
    const dtNavMeshParams* params = m->getParams();
    h.orig[0] = params->orig[0], h.orig[1] = params->orig[1], h.orig[2] = params->orig[2];
    h.tileWorld = params->tileWidth;
    h.tilesX = tilesX_;
    h.tilesZ = tilesZ_;
    h.maxPolysPerTile = params->maxPolys;
    h.minY = worldMinY_;
    h.maxY = worldMaxY_;
    settings_.packFloats(h.settings);
    h.tileSize = settings_.tileSize;

    // Room for the header is kept at the front and filled last, since tileCount, payloadBytes and
    // payloadChecksum are known only after all tiles are appended.
    std::vector<uint8_t> out(sizeof(FileHeader));
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        // Detour keeps a fixed array of tile slots, and one without a header is empty. A mesh with
        // no tiles still serializes, but deserialize refuses it, because it requires a tileCount
        // above 0.
        if (!tile->header || tile->dataSize <= 0) continue;
        TileRecord r{tile->header->x, tile->header->y, static_cast<uint32_t>(tile->dataSize), 0};
        // An offset rather than a pointer, because the resize may move the buffer.
        size_t at = out.size();
        // Adds 16 + 104 = 120 bytes for a tile of 100. The zero fill gives the padding fixed
        // bytes, which matters because the checksum covers them.
        out.resize(at + sizeof(r) + padded(r.size), 0);
        std::memcpy(out.data() + at, &r, sizeof(r));
        std::memcpy(out.data() + at + sizeof(r), tile->data, r.size);
        ++h.tileCount;
    }
    h.payloadBytes = out.size() - sizeof(FileHeader);
    // The seed must be the same inputHash that deserialize passes, and payloadBytes must already
    // be set.
    h.payloadChecksum = navHash64(out.data() + sizeof(FileHeader), h.payloadBytes, h.inputHash);
    std::memcpy(out.data(), &h, sizeof(h));
    return out;
}

std::unique_ptr<NavMesh> NavMesh::deserialize(const std::vector<uint8_t>& bytes,
                                              uint64_t expectedHash, std::string* error) {
    // The view borrows the vector only for this call; tiles are copied out before Detour receives
    // them.
    return deserialize(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       expectedHash, error);
}

std::unique_ptr<NavMesh> NavMesh::deserialize(std::string_view bytes, uint64_t expectedHash,
                                              std::string* error) {
    FileHeader h;
    // Every later subtraction of the header size from bytes.size() relies on this test.
    if (bytes.size() < sizeof(h)) return fail(error, "file shorter than its header"), nullptr;
    std::memcpy(&h, bytes.data(), sizeof(h));
    if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0)
        return fail(error, "not a navmesh cache file"), nullptr;
    if (h.version != kVersion || h.headerBytes != sizeof(FileHeader))
        return fail(error, "cache format version " + std::to_string(h.version)), nullptr;
    // Turns away a stale cache before the cost of hashing the payload.
    if (h.inputHash != expectedHash)
        return fail(error, "made from other geometry or settings"), nullptr;
    if (h.payloadBytes != bytes.size() - sizeof(FileHeader))
        return fail(error, "file size"), nullptr;
    if (navHash64(bytes.data() + sizeof(FileHeader), h.payloadBytes, h.inputHash) !=
        h.payloadChecksum)
        return fail(error, "checksum mismatch"), nullptr;

    NavBakeSettings s = unpackSettings(h.settings, h.tileSize);
    NavMeshLayout layout;
    layout.orig = {h.orig[0], h.orig[1], h.orig[2]};
    layout.tileWorld = h.tileWorld;
    layout.tilesX = h.tilesX;
    layout.tilesZ = h.tilesZ;
    layout.maxPolysPerTile = h.maxPolysPerTile;
    layout.minY = h.minY;
    layout.maxY = h.maxY;
    // The world must stay small enough that squared distances across it are finite floats.
    const auto inWorld = [](float v) { return std::abs(v) <= kMaxWorldExtent; };
    // The grid's cell count is multiplied in 64 bits, as 65536 by 65536 would overflow an int. The
    // later int product in the tileCount test is reached only once that limit holds. The last two
    // tests place the grid's far corner inside the world too.
    bool sane = finite3(h.orig) && inWorld(h.orig[0]) && inWorld(h.orig[1]) && inWorld(h.orig[2]) &&
                inWorld(h.minY) && inWorld(h.maxY) && h.minY <= h.maxY && s.cellSize > 0 &&
                s.cellHeight > 0 && s.agentHeight > 0 && s.cellSize <= kMaxCellSize &&
                s.cellHeight <= kMaxCellSize && h.tileSize >= 16 && h.tileSize <= 1024 &&
                std::abs(h.tileWorld - h.tileSize * s.cellSize) < 1e-3f && h.tilesX > 0 &&
                h.tilesZ > 0 && int64_t(h.tilesX) * h.tilesZ <= (1 << 20) && h.tileCount > 0 &&
                h.tileCount <= h.tilesX * h.tilesZ && h.maxPolysPerTile > 0 &&
                h.maxPolysPerTile <= (1 << 22) && inWorld(h.orig[0] + h.tilesX * h.tileWorld) &&
                inWorld(h.orig[2] + h.tilesZ * h.tileWorld);
    // Covers the settings that have no range test of their own, such as the region areas and edge
    // lengths.
    for (float f : h.settings)
        sane = sane && std::isfinite(f);
    if (!sane) return fail(error, "mesh layout out of range"), nullptr;

    std::string why;
    std::unique_ptr<NavMesh> mesh = NavMeshBuilder::create(layout, s, h.inputHash, &why);
    if (!mesh) return fail(error, why), nullptr;
    // One flag per grid cell; the limit on the cell count above also bounds this allocation.
    std::vector<bool> seen(size_t(h.tilesX) * h.tilesZ, false);
    size_t at = sizeof(FileHeader);
    for (int i = 0; i < h.tileCount; ++i) {
        TileRecord r;
        // The subtraction cannot wrap, because `at` only moves past bytes already found to be
        // present.
        if (bytes.size() - at < sizeof(r)) return fail(error, "truncated tile record"), nullptr;
        std::memcpy(&r, bytes.data() + at, sizeof(r));
        at += sizeof(r);
        // Must precede the `seen` lookup, whose index is row by row: in a grid 10 wide, tile 3,2
        // is entry 23.
        if (r.tx < 0 || r.tx >= h.tilesX || r.tz < 0 || r.tz >= h.tilesZ)
            return fail(error, "tile outside the grid"), nullptr;
        if (seen[size_t(r.tz) * h.tilesX + r.tx]) return fail(error, "tile listed twice"), nullptr;
        seen[size_t(r.tz) * h.tilesX + r.tx] = true;
        // The plain size is tested as well because rounding can wrap where size_t is 32 bits:
        // 0xfffffffd would pad to 0.
        if (r.size > bytes.size() - at || padded(r.size) > bytes.size() - at)
            return fail(error, "truncated tile"), nullptr;
        // Validate an aligned copy: Detour reads the tile in place as structs.
        auto* data = static_cast<unsigned char*>(dtAlloc(r.size, DT_ALLOC_PERM));
        if (!data) return fail(error, "out of memory"), nullptr;
        std::memcpy(data, bytes.data() + at, r.size);
        at += padded(r.size);
        std::string tileError;
        // Has to run before addTile, where Detour starts following the tile's indices and counts.
        if (!validateTile(data, r.size, r.tx, r.tz, layout, s, &tileError)) {
            dtFree(data);
            return fail(error, "tile " + std::to_string(r.tx) + "," + std::to_string(r.tz) + ": " +
                                   tileError),
                   nullptr;
        }
        // The count limits in validateTile keep the size well within an int. If the tile is
        // refused, the copy still belongs to this function and is freed here; after success it
        // must not be.
        if (!NavMeshBuilder::addTile(*mesh, data, static_cast<int>(r.size))) {
            dtFree(data);
            return fail(error, "tile refused"), nullptr;
        }
    }
    // Catches a tileCount lower than the number of records actually stored.
    if (at != bytes.size()) return fail(error, "trailing bytes"), nullptr;
    // Runs once all tiles are in. A failure here, like any earlier return, destroys the mesh
    // through its unique_ptr, so the caller never gets a partly filled one.
    if (!NavMeshBuilder::finish(*mesh, &why)) return fail(error, why), nullptr;
    return mesh;
}

}  // namespace grit
