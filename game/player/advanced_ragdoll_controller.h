#pragma once
// Lets the player character fall as a ragdoll and get up again: the animator stops, the bones
// go physical and the character's own body follows the hips; once the hips have been still for
// TimeToGetUp seconds the character turns to the body's direction, plays the get-up clip for
// lying on its back or belly, and the bones blend from their ragdoll pose into it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"

namespace grit {
class Animator;
class Body;
class Ragdoll;
}  // namespace grit

namespace game {

class ThirdPersonController;

/// A bone and a local pose stored for it.
struct BoneTransformInfo {
    grit::Ref<grit::SceneObject> Transform;
    grit::Vec3 StoredPosition;
    grit::Quat StoredRotation;
    explicit BoneTransformInfo(grit::SceneObject& bone) : Transform(&bone) {}
};

class AdvancedRagdollController : public grit::Component {
  public:
    enum class RagdollState : int { Animated = 0, WaitStablePosition = 1, Ragdolled = 2, BlendToAnim = 3 };

    grit::Ref<ThirdPersonController> player;
    /// The bones are physical.
    bool RagdollEnabled = false;
    /// Other components set it to Ragdolled.
    RagdollState State = RagdollState::Animated;
    /// The body lies face down.
    bool GetUpFromBelly = false;
    std::vector<grit::Ref<grit::SceneObject>> AllBones;
    std::vector<grit::Ref<grit::Body>> RagdollBones;
    grit::Ref<grit::SceneObject> Hips, HipsParent, Head;
    grit::Ref<grit::Body> HipsRigidbody;
    std::vector<BoneTransformInfo> bones;
    /// Weight of the stored ragdoll pose during the blend back, 1 to 0.
    float BlendAmount = 0;
    /// Seconds to wait on the ground once the hips are still.
    float TimeToGetUp = 3;
    /// Blend-back speed per second.
    float BlendSpeed = 2;
    /// Angular drag given to the bones when the ragdoll starts.
    float RagdollDrag = 0.5f;
    /// The keyboard key G starts the ragdoll.
    bool RagdollWhenPressKeyG = false;

    void onFirstFrame() override;
    void onFrame() override;
    void onLateFrame() override;

    void SetActiveRagdoll(bool Enabled, bool Inertia);
    void GetUp();
    void SetWaitStablePositionInvoked();
    /// Horizontal direction from the head to the hips (reversed face down); zero when too short.
    grit::Vec3 BodyDirection() const;
    void SetTransformRotationToBodyDirection();

    static void reflect(grit::TypeBuilder<AdvancedRagdollController>& t);

  private:
    void setup();
    grit::Ref<grit::Animator> anim_;
    grit::Ref<grit::Body> rb_;
    grit::Ref<grit::Ragdoll> ragdoll_;
    bool setupDone_ = false;
    bool ready_ = false;
};

}  // namespace game
