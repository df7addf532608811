#pragma once
// Plants the character's feet on uneven ground and lowers the body so both feet reach it. It
// works in layer 0's IK pass: a sphere cast under each foot gives smoothed foot targets and
// ground rotations, the two foot goals are set, and the animation's body position is moved
// down to the lower foot. The player controller steers it through three switches.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_types.h"

namespace grit {
class Animator;
}

namespace game {

class OrraFootPlacement : public grit::Component {
  public:
    /// Set when the delayed start has run.
    bool Started = false;
    /// Body placement is held (set by the player controller, cleared by DisableBlock).
    bool BlockBodyPositioning = false;
    grit::Ref<grit::Animator> anim;
    /// Last ground hit under each foot (zeroed on a miss).
    grit::RaycastHit LeftHitPlaceBase, RightHitPlaceBase;
    /// Hidden markers holding each foot's ground point and ground rotation.
    grit::Ref<grit::SceneObject> RightFootPlaceBase, LeftFootPlaceBase;
    grit::Vec3 SmothedLeftFootPosition, SmothedRightFootPosition;
    grit::Quat SmothedLeftFootRotation, SmothedRightFootRotation;
    bool EnableFootPlacement = true;
    /// Display option for designers; no effect.
    bool AdvancedMode = false;
    /// What counts as ground; nothing means the layer "Default".
    uint32_t GroundLayers = 0;
    /// The foot bones, and a marker under each that turns with it.
    grit::Ref<grit::SceneObject> LeftFoot, LeftFootBase_UP, RightFoot, RightFootBase_UP;
    float RaycastMaxDistance = 2;
    /// Start height of the foot casts above the foot; also the highest ground a foot may reach.
    float RaycastHeight = 1;
    /// Ankle height above the ground.
    float FootHeight = 0.08f;
    /// Foot height corrected by the foot's pitch.
    float LeftFootHeight = 0, RightFootHeight = 0;
    /// Ground higher than this above the character is not stepped on.
    float MaxStepHeight = 0.6f;
    /// Take each foot's lift from the animated pose instead of the clips' curves.
    bool UseDynamicFootPlacing = true;
    std::string LeftFootHeightCurveName = "LeftFootHeight";
    std::string RightFootHeightCurveName = "RightFootHeight";
    /// Each foot's lift in the animated pose, 0 to 1.
    float AnimationLeftFootPositionY = 0, AnimationRightFootPositionY = 0;
    /// Fade the foot IK in (true) or out (false).
    bool SmoothIKTransition = true;
    float FootHeightMultiplier = 0.6f;
    /// Overall weight of the foot IK and of the ground tilt.
    float GlobalWeight = 1;
    /// Current fade weight, 0 to 1.
    float TransitionIKtoFKWeight = 0;
    float LeftFootHeightFromGround = 0, RightFootHeightFromGround = 0;
    float LeftFootRotationWeight = 0, RightFootRotationWeight = 0;
    bool LeftHit = false, RightHit = false;
    /// Radius of the foot casts.
    float radius = 0.1f;
    /// Lower the body to the lower foot.
    bool EnableDynamicBodyPlacing = true;
    /// Rate of the body's up and down movement.
    float UpAndDownForce = 10;
    /// The body is never lowered more than this.
    float MaxBodyCrouchHeight = 0.65f;
    /// Compute the lowered body position without applying it.
    bool JustCalculateBodyPosition = false;
    /// Pull the character's own position down onto the ground.
    bool KeepCharacterOnGround = false;
    /// Start height and length of the body's ground cast.
    float RaycastDistanceToGround = 1.2f;
    /// How far below the ground point the character is held, and the rate of that pull.
    float BodyHeightPosition = 0.01f;
    float Force = 10;
    float MinBodyHeightPosition = 0.005f, MaxBodyPositionHeight = 1;
    bool TheresGroundBelow = false;
    float GroundCheckRadius = 0.1f;
    grit::RaycastHit HitGroundBodyPlacement;
    float LastBodyPositionY = 0;
    grit::Vec3 NewAnimationBodyPosition;
    /// Current body lowering, from -MaxBodyCrouchHeight to 0.
    float BodyPositionOffset = 0;
    float Animation_Y_BodyPosition = 0;
    /// Slope under the body, in degrees.
    float GroundAngle = 0;

    void onFirstFrame() override;
    void onIkPass(int layer) override;

    /// Reached by the delayed call: the place-base markers go to the feet.
    void StartFootPlacement();
    /// Ends a body block (delayed call "DisableBlock").
    void DisableBlock();
    grit::Vec3 GetCalculatedAnimatorCenterOfMass() const { return NewAnimationBodyPosition; }

    static void reflect(grit::TypeBuilder<OrraFootPlacement>& t);

  private:
    void setup();
    void footPositions(grit::Animator& a, float dt);
    void bodyPlacement(grit::Animator& a, float dt);
    bool castDown(grit::Vec3 from, float castRadius, float length, grit::RaycastHit& hit);
    bool setupDone_ = false;
};

}  // namespace game
