#pragma once
// Shared by the bake and the cache loader: how a NavMesh is put together from tiles.
#include <memory>
#include <string>

#include "engine/nav/nav_mesh.h"

namespace grit {

/// The tile grid of a mesh.
struct NavMeshLayout {
    Vec3 orig;
    float tileWorld = 0;
    int tilesX = 0, tilesZ = 0;
    int maxPolysPerTile = 0;
    float minY = 0, maxY = 0;
};

struct NavMeshBuilder {
    /// An empty tiled mesh; null with `error` when the grid does not fit Detour's references.
    static std::unique_ptr<NavMesh> create(const NavMeshLayout& layout, const NavBakeSettings& s,
                                           uint64_t hash, std::string* error);
    /// Hands one tile (allocated with dtAlloc) to the mesh; on success the mesh owns it.
    static bool addTile(NavMesh& mesh, unsigned char* data, int size);
    /// Prepares the query object once every tile is in.
    static bool finish(NavMesh& mesh, std::string* error);
};

}  // namespace grit
