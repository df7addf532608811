/*
 * Builds and keeps up the precise collision copy of a vehicle's body.
 * GenerateMeshColliderCorrection reads the body mesh's triangles and puts them in a MeshCollider
 * on a new object, which the vehicle's fixed step then carries along through
 * UpdateMeshColliderCorrection. The component on that object refers back to the body mesh, and a
 * new contact moves whatever hangs below the object over to it.
 */
#include "game/vehicles/mesh_collider_correct.h"

#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/vehicle.h"

namespace game {

namespace {

// Depth first, a parent ahead of its children. The list is completed before MoveChildrenToMesh
// reparents anything, because setParent changes the child lists this loop walks.
void collectBelow(grit::SceneObject& o, std::vector<grit::SceneObject*>& out) {
    for (grit::SceneObject* child : o.children()) {
        out.push_back(child);
        collectBelow(*child, out);
    }
}

/// The triangles of a renderer's mesh name: a primitive, or a file of the content folder.
bool meshTriangles(grit::Engine& e, const std::string& name, std::vector<grit::Vec3>& vertices,
                   std::vector<int>& indices) {
    grit::render::MeshData data;
    if (!grit::render::primitiveMesh(name, data)) {
        const grit::ContentLibrary* content = e.service<grit::ContentLibrary>();
        const std::string path = content ? content->resolve(name) : std::string();
        std::string error;
        // A name the content library cannot resolve and a file that fails to load both end here;
        // the first leaves error empty, so the message then has no reason after it.
        if (path.empty() || !grit::render::loadMeshFile(path, data, error)) {
            grit::log::error("Mesh Collider Correct Generate: cannot read mesh '" + name + "'" +
                             (error.empty() ? "" : ": " + error));
            return false;
        }
    }
    vertices.clear();
    indices.clear();
    for (const grit::render::MeshVertex& v : data.vertices)
        vertices.push_back(v.position);
    for (uint32_t i : data.indices)
        indices.push_back(static_cast<int>(i));
    return true;
}

}  // namespace

void MeshColliderCorrect::onCollisionEnter(const grit::Collision&) {
    MoveChildrenToMesh();
}

void MeshColliderCorrect::MoveChildrenToMesh() {
    grit::SceneObject* mesh = Mesh.get();
    if (!mesh || object().children().empty()) return;
    std::vector<grit::SceneObject*> below;
    collectBelow(object(), below);
    // Deeper objects are moved one by one too, so a tree below this object ends up flat, directly
    // under mesh.
    for (grit::SceneObject* o : below)
        o->setParent(mesh, true);
}

grit::MeshCollider* Vehicle::correctionCollider() const {
    return MeshColliderCorrect.get();
}

void Vehicle::UpdateMeshColliderCorrection() {
    grit::MeshCollider* c = MeshColliderCorrect.get();
    const grit::SceneObject* mesh = VehicleMesh.get();
    if (c && mesh) c->object().setPositionAndRotation(mesh->position(), mesh->rotation());
}

void Vehicle::GenerateMeshColliderCorrection() {
    grit::SceneObject* mesh = VehicleMesh.get();
    if (!mesh) {
        grit::log::error("Mesh Collider Correct Generate: need a linked mesh");
        return;
    }
    // A collider that is already linked is kept, so repeated calls make no second copy.
    if (MeshColliderCorrect) return;
    const grit::render::MeshRenderer* renderer = mesh->getComponent<grit::render::MeshRenderer>();
    std::vector<grit::Vec3> vertices;
    std::vector<int> indices;
    if (!renderer || !meshTriangles(engine(), renderer->mesh, vertices, indices)) {
        if (!renderer)
            grit::log::error("Mesh Collider Correct Generate: '" + mesh->path() +
                             "' has no mesh to copy");
        return;
    }
    // The copy keeps only the mesh's place and shape: its children, colliders and renderer
    // would be removed at once, so they are never made.
    grit::SceneObject& copy = engine().createObject("[Mesh Collider Correct]");
    copy.setTag(mesh->tag());
    copy.setLayer(game::MeshColliderCorrect::kLayer);
    copy.setPositionAndRotation(mesh->position(), mesh->rotation());
    // The copy stands at the scene root, so its local scale must carry the body mesh's whole world
    // scale; later updates touch position and rotation only.
    copy.setLocalScale(mesh->lossyScale());
    grit::MeshCollider& collider = copy.addComponent<grit::MeshCollider>();
    collider.setMesh(std::move(vertices), std::move(indices));
    MeshColliderCorrect = &collider;
    copy.addComponent<game::MeshColliderCorrect>().Mesh = mesh;
}

}  // namespace game
