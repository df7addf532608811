#pragma once
// The goingToCover state of a cover shooter: finds an obstacle near the agent that hides it
// from its target, claims it, walks to the point of the navmesh behind it, crouches or stands
// there by the obstacle's height with its back to it, and reacts when the target sees it anyway.
// Finding nothing, it lets the cover shooter fight from where it stands.
#include <cstdint>
#include <string>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"
#include "game/ai/behaviours/ai_state_behaviour.h"

namespace game {

class CoverShooterBehaviour;
class VigilAICoverManager;

class GoingToCoverBehaviour : public AIStateBehaviour {
  public:
    /// The obstacle in use, the point behind it and its height.
    struct CoverProps {
        grit::Ref<grit::SceneObject> cover;
        grit::Vec3 coverPoint;
        float coverHeight = 0;
        grit::Ref<VigilAICoverManager> coverManager;
    };
    /// Frames between two searches while none found cover.
    static constexpr int kSearchRetryFrames = 8;

    /// Layers of obstacles usable as cover.
    uint32_t coverLayers = 0;
    /// A point is hidden when the dot product of the edge normal there and the direction to the
    /// target is below this.
    float hideSensitivity = -0.25f;
    /// Search radius around the agent.
    float searchDistance = 5;
    bool showSearchDistance = false;
    /// Obstacles lower than this are ignored.
    float minCoverHeight = 1.25f;
    /// From this height the standing cover animation plays.
    float highCoverHeight = 2;
    std::string highCoverAnim;
    /// Up to this height the crouching cover animation plays.
    float lowCoverHeight = 1;
    std::string lowCoverAnim;
    float coverAnimT = 0.25f;
    /// Turn the back to the obstacle once in cover.
    bool rotateToCoverNormal = true;
    /// Degrees per second.
    float rotateToCoverSpeed = 300;
    /// The attack timer runs only while in cover.
    bool onlyAttackAfterCover = false;

    Slot slot() const override { return Slot::GoingToCover; }
    void onFrame() override;

    /// Looks for cover from the current target, avoiding `avoid`; claims it when found.
    bool FindCover(grit::SceneObject* avoid);
    /// Gives the claimed obstacle back.
    void ReleaseCover();

    const CoverProps& coverProps() const { return props_; }
    /// The obstacle used last (kept after the claim is released).
    grit::SceneObject* lastCover() const { return lastCover_.get(); }
    /// At the cover point and taking cover this frame.
    bool inCover() const { return inCover_; }

    static void reflect(grit::TypeBuilder<GoingToCoverBehaviour>& t);

  protected:
    void resetBehaviour() override;

  private:
    CoverShooterBehaviour* shooter();
    void takeCover(grit::SceneObject& t);
    void turnToCoverNormal(float dt);
    bool coverBlown(grit::SceneObject& t);
    /// The navmesh edge point by the obstacle hidden from `t`, tried on the near side and then
    /// two metres further away from `t`; false when neither hides or can be reached.
    bool hiddenPointBy(grit::Collider& obstacle, grit::SceneObject& t, grit::Vec3& point);
    void chooseCover(grit::SceneObject& obstacle, grit::Vec3 point, float height);

    grit::Ref<CoverShooterBehaviour> coverShooter_;
    CoverProps props_;
    grit::Ref<grit::SceneObject> lastCover_;
    bool inCover_ = false;
    bool noCoverFound_ = false;
    int framesSinceSearch_ = 0;
};

}  // namespace game
