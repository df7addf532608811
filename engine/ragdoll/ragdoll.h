#pragma once
// A humanoid's ragdoll: built from a rig asset onto the skeleton its HumanoidMap names, a body
// with its primitive on each rig bone and a joint to the bone above. While the animation drives
// the character the bones have no physical presence (their bodies and colliders are off, so
// shots meet the character's own hit volumes); simulated, the bodies are dynamic and write
// their poses back to the bones, and the animator on the object is switched off.
#include <string>
#include <vector>

#include "engine/anim/humanoid.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace grit {

class Body;
struct RagdollRigAsset;

class Ragdoll : public Component {
  public:
    /// The rig asset, a content path such as "ragdoll/player.ragdoll.json".
    std::string rig;

    static void reflect(TypeBuilder<Ragdoll>& t) { t.field("rig", &Ragdoll::rig); }

    void onCreated() override;

    /// Builds the bodies if not yet done; false (with one error naming the object) when the rig
    /// cannot be read or does not fit the skeleton. Nothing is built then.
    bool build();
    bool built() const { return built_; }
    bool simulated() const { return simulated_; }
    /// On: the bodies go dynamic with `velocity`, the colliders take part and the animator on
    /// this object stops. Off: the bodies leave the world again and the animator runs.
    void setSimulated(bool on, Vec3 velocity = {});
    /// An impulse (newton-seconds) on every bone body, shared by mass.
    void addImpulse(Vec3 impulse);
    /// Angular drag of every bone body.
    void setAngularDrag(float drag);

    /// The rig's bodies, root first.
    const std::vector<Ref<Body>>& bodies() const { return bodies_; }
    Body* bodyOf(HumanoidBone bone) const;
    /// The object of the rig's root bone (the hips), or null before it is built.
    SceneObject* rootBone() const;

  private:
    bool fits(const RagdollRigAsset& asset, std::string& why);
    void buildFrom(const RagdollRigAsset& asset);

    std::vector<Ref<Body>> bodies_;
    std::vector<HumanoidBone> bodyBones_;
    std::vector<Ref<Component>> colliders_;
    std::vector<Ref<Component>> joints_;
    bool built_ = false;
    bool failed_ = false;
    bool simulated_ = false;
};

/// Registers Ragdoll for scene files.
void registerRagdollTypes(TypeRegistry& types);

}  // namespace grit
