#pragma once
// The attack state of a cover shooter (and its return to alert): closes to its distance, then
// decides between shooting and taking cover; holding the attack slot it fires bursts of single
// shots (each one its attack event), strafing or backing away as set. It times its own attacks
// rather than waiting to be picked, and never while the target's coordinator hands out no slot.
// Without a target it searches the last known point, waits and returns to alert.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"
#include "engine/services/named_call.h"
#include "game/ai/attack_slots.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/behaviours/engagement_settings.h"

namespace grit {
class Collider;
}

namespace game {

class GoingToCoverBehaviour;

class CoverShooterBehaviour : public AIStateBehaviour, public EngagementSettings {
  public:
    enum class FirstSightDecision : int32_t { AlwaysAttack = 0, TakeCover = 1, Randomize = 2 };
    using CoverBlownDecision = FirstSightDecision;
    enum class AttackEnemyCover : int32_t {
        AlwaysAttackCover = 0,
        AlwaysAttackEnemy = 1,
        Randomize = 2
    };
    /// Engagement frames between reachability tests of the target.
    static constexpr int checkPathFrames = 5;

    // Cover is looked for inside the distance kept, so it is kept further off than a melee one.
    CoverShooterBehaviour() {
        distanceFromEnemy = 10;
        strafeSpeed = 5;
    }

    std::string shootingAnim;
    float shootingAnimT = 0.1f;
    /// Calls made for every single shot (the gun hangs here).
    std::vector<grit::NamedCall> attackEvent;
    /// Seconds between two self-timed attacks.
    grit::Vec2 attackEvery{3, 5};
    /// Seconds one shot lasts; no new shot starts meanwhile.
    float singleShotDuration = 0;
    float delayBetweenEachShot = 0.2f;
    /// Seconds of one burst.
    grit::Vec2 totalAttackTime{1, 3};
    FirstSightDecision firstSightDecision = FirstSightDecision::Randomize;
    CoverBlownDecision coverBlownDecision = CoverBlownDecision::Randomize;
    AttackEnemyCover attackEnemyCover = AttackEnemyCover::Randomize;
    /// Keep shooting while backing away.
    bool moveBackwardsAttack = false;

    /// The target's own cover, looked up while this burst shoots at it.
    grit::Ref<grit::SceneObject> enemyCover;
    /// Where the last sight test met the target (or its cover): what a shot aims at.
    grit::Vec3 hitPoint;

    Slot slot() const override { return Slot::CoverShooter; }
    bool receivesCalls() const override { return receiveCallFromOthers; }
    void onFrame() override;

    // Steps the going-to-cover behaviour runs while it holds the agent.
    void callForHelp();
    /// Counts down to the next self-timed attack.
    void attackTimer();
    void resetAttackTimer();
    /// One engagement step; `foundNoCoverPass` after a cover search that found nothing.
    void engage(grit::SceneObject& t, bool foundNoCoverPass);
    /// Whether `t` is seen from `point` (a sphere swept toward it over sight and cover layers).
    bool SeenFromPoint(grit::Vec3 point, const grit::SceneObject& t);
    /// The agent's own line of sight to `t` for a shot; sets hitPoint when seen.
    bool CanSeeTarget(grit::SceneObject& t, bool holdingSlot);
    /// The cover `t` hides behind, seen from this agent; none when it is the agent's own.
    grit::SceneObject* EnemyCover(grit::SceneObject& t);

    bool bursting() const { return burstRunning_; }
    int shotsFired() const { return shotsFired_; }
    bool strafing() const { return isStrafing; }
    bool backingAway() const { return isMovingBackwards; }
    /// Whether this burst shoots at the target's cover.
    bool shootsAtCover() const { return shouldAttackCover; }

    static void reflect(grit::TypeBuilder<CoverShooterBehaviour>& t);

  protected:
    void resetBehaviour() override;

  private:
    GoingToCoverBehaviour* goingToCover();
    uint32_t coverLayers();
    void firstSight();
    void closeIn(grit::SceneObject& t);
    void holdStance(grit::SceneObject& t);
    void shoot(grit::SceneObject& t, bool backing);
    void fireShot(bool backing);
    void endBurst();
    void backAway(grit::SceneObject& t);
    void strafeSteps(grit::SceneObject& t);
    void triggerStrafe();
    void strafeWait();
    void strafeMove(grit::SceneObject& t, int side);
    void stopStrafe();
    void loseTarget();
    void goToLocation(grit::Vec3 p);
    void giveUp();
    bool coin();

    grit::Ref<GoingToCoverBehaviour> goingToCover_;
    grit::Ref<VigilAIEnemyManager> enemyManager;
    grit::Ref<grit::SceneObject> targetOfCollider_;
    grit::Ref<grit::Collider> targetCollider_;
    int checkPathElapsed = 0;
    int strafeCheckPathElapsed = 0;
    int strafeDir = 0;
    bool lastStrafeBlocked = false;
    bool sawEnemyOnce = false;
    bool startTimeUntilAttack = false;
    bool singleShotPass = false;
    bool shouldAttackCover = false;
    bool shootAnimTriggered = false;
    bool abortStrafe = false;
    bool isMovingBackwards = false;
    bool isStrafing = false;
    bool isStrafeWait = false;
    bool targetChangedTag = false;
    bool burstRunning_ = false;
    float _timeUntilAttack = 0;
    float timeUntilAttack = 0;
    float _callOthers = 0;
    float _timeToReturnAlert = 0;
    float _shootPose = 0;
    float _burstTime = 0;
    float burstLength = 0;
    float _singleShot = 0;
    float _shotDelay = 0;
    float _strafeTime = 0;
    float _strafeWaitTime = 0;
    float _strafingTimer = 0;
    float _strafeWaitTimer = 0;
    int shotsFired_ = 0;
};

}  // namespace game
