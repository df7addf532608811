#pragma once
// The collision-correction object of a vehicle: a precise, non-convex copy of the body mesh's
// shape at the scene root (layer 12, which never touches the vehicle's own layer), moved onto
// the body mesh every fixed step. What projectiles leave stuck on it (holes, decals) is handed
// over to the body mesh at the next contact, so it moves with the vehicle.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class MeshColliderCorrect : public grit::Component {
  public:
    /// The layer of the correction object.
    static constexpr int kLayer = 12;

    /// The vehicle's body mesh.
    grit::Ref<grit::SceneObject> Mesh;

    void onCollisionEnter(const grit::Collision& c) override;
    /// Hands every object below this one over to `Mesh`.
    void MoveChildrenToMesh();

    static void reflect(grit::TypeBuilder<MeshColliderCorrect>& t) {
        t.field("Mesh", &MeshColliderCorrect::Mesh);
    }
};

}  // namespace game
