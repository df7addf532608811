#pragma once
// The attack state of an agent (and its return to alert): keeps its distance from the target,
// turns to it, strafes or backs away, calls nearby agents, and strikes while it holds the
// target's attack slot. Without a target it searches the last known point, waits and returns.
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

class AttackStateBehaviour : public AIStateBehaviour, public EngagementSettings {
  public:
    /// One strike the agent can make.
    struct Attacks {
        std::string attackAnim;
        /// Seconds the strike holds the attack slot.
        float attackDuration = 1;
        float animT = 0.25f;
        bool useAudio = false;
        /// Clip number in the voice set's attack clips.
        int audioIndex = 0;
        static void reflect(grit::StructFields<Attacks>& s) {
            s.field("attackAnim", &Attacks::attackAnim)
                .field("attackDuration", &Attacks::attackDuration)
                .field("animT", &Attacks::animT)
                .field("useAudio", &Attacks::useAudio)
                .field("audioIndex", &Attacks::audioIndex);
        }
    };
    enum class StrafeDirection : int32_t { Left = 0, Right = 1, LeftAndRight = 2 };
    /// Frames between reachability tests of the target.
    static constexpr int checkPathFrames = 3;
    /// Seconds a search for a lost target goes on while the navmesh cannot reach its last known
    /// point (a roof, the far side of a fence) before the agent gives it up.
    static constexpr float kUnreachableSearchSeconds = 2;

    std::vector<Attacks> attacks;
    /// Calls made at the start of every strike (the blow's damage hangs here).
    std::vector<grit::NamedCall> attackEvent;
    /// Strike by itself at random intervals instead of waiting for the slot.
    bool attackInIntervals = false;
    grit::Vec2 attackInIntervalsTime{0.5f, 3};
    /// Play attack-idle clips while holding position.
    bool playAttackIdleAudios = false;
    grit::Vec2 attackIdleAudiosTime{3, 10};
    StrafeDirection strafeDirection = StrafeDirection::LeftAndRight;
    /// Turn in place to the target while holding position.
    bool turnToTarget = false;
    /// Cosine to the target at or below which the agent turns.
    float turnSensitivity = 0.7f;
    /// Kept for content; turning always uses the alert turn animations.
    bool useTurnAnims = false;
    /// During a strike keep turning to the target's collider point, not its start position.
    bool onAttackRotate = false;
    float onAttackRotateSpeed = 5;

    Slot slot() const override { return Slot::Attack; }
    bool receivesCalls() const override { return receiveCallFromOthers; }

    void onFirstFrame() override;
    void onFrame() override;

    /// A strike is running (it holds the slot until its duration has passed).
    bool striking() const { return startAttackTimer; }
    bool strafing() const { return isStrafing; }
    /// Side of the current strafe: 0 left, 1 right.
    int strafeSide() const { return strafeDir; }
    /// The coordinator of the target last engaged.
    VigilAIEnemyManager* coordinator() const { return enemyManager.get(); }

    static void reflect(grit::TypeBuilder<AttackStateBehaviour>& t);

  protected:
    void resetBehaviour() override;

  private:
    void validateMoveBackwardsDistance();
    void attackTimer();
    void intervalTimer();
    void callForHelp();
    void engage(grit::SceneObject& t);
    void goToLocation(grit::Vec3 p);
    void noTarget();
    void closeIn(grit::Vec3 p);
    void holdPosition();
    void strike(grit::SceneObject& t);
    void backAway(grit::SceneObject& t);
    void triggerStrafe();
    void strafeWait();
    void strafeMove(grit::SceneObject& t, int side);
    void stopStrafing();
    void attackIdleAudio();
    void resetAttackIdleAudio();
    /// First hit of a ray that is not on this character; false when nothing else is hit.
    bool castPastSelf(grit::Vec3 origin, grit::Vec3 dir, float length, uint32_t mask,
                      grit::SceneObject*& hitObject) const;
    uint32_t alertObstacleMask();
    /// Horizontal distance from the position to the far side of the character's solid colliders.
    float ownReach();
    /// A 0.3 m sphere swept from `centre` along `dir` meets something other than the target or
    /// this character.
    bool sweepBlocked(grit::Vec3 centre, grit::Vec3 dir, float length, uint32_t mask,
                      const grit::SceneObject& t);
    void setAvoidancePriority(int p);

    grit::Ref<VigilAIEnemyManager> enemyManager;
    grit::Ref<AIStateBehaviour> alertStateBehaviour;
    int checkPathElapsed = checkPathFrames;
    int strafeDir = 0;
    int strafeCheckPathElapsed = 0;
    int agentPriority = 50;
    bool targetReachable = false;
    bool idle = false;
    bool startAttackTimer = false;
    bool startAttackInIntervals = false;
    bool targetChangedTag = false;
    bool isStrafing = false;
    bool isStrafeWait = false;
    bool turningToTarget = false;
    bool returnedToAlert = false;
    float attackDuration = 0;
    float _attackDuration = 0;
    float _intervalAttackTime = 0;
    float intervalAttackTime = 0;
    float _callOthers = 0;
    float _timeToReturnAlert = 0;
    float _unreachableSearch = 0;
    float _strafeTime = 0;
    float _strafeWaitTime = 0;
    float _strafingTimer = 0;
    float _strafeWaitTimer = 0;
    grit::Ref<grit::SceneObject> previousEnemy;
    grit::Vec3 targetPosOnAttack;
    float attackIdleTimer = 0;
    /// Seconds to the next attack-idle clip; -1 while not drawn.
    float attackIdleInterval = -1;
    bool attackIdlePlayed = false;
    std::vector<grit::Collider*> ownColliders;
};

}  // namespace game
