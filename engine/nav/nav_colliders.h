#pragma once
// Static physics colliders as bake input.
namespace grit {

class Engine;
struct NavBakeInput;

/// Appends every live, solid collider that moves with no body (boxes, spheres, capsules,
/// meshes) in world space. Objects carrying a NavMeshSource are left to it: the marked shape
/// and area stand in for the object's colliders.
void gatherStaticColliders(Engine& engine, NavBakeInput& input);

}  // namespace grit
