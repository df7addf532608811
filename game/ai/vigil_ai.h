#pragma once
// The enemy agent: its state machine with one state behaviour switched on at a time, the
// operations other scripts steer it with, its sight (cones, line of sight, close contact) and
// its walking and turning over the navmesh. The three concerns live in vigil_ai.cpp,
// vigil_ai_vision.cpp and vigil_ai_navigation.cpp.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_types.h"
#include "game/ai/audio_scriptable.h"

namespace grit {
class Animator;
class AudioSource;
class Collider;
class NavAgent;
class NavMesh;
class PhysicsWorld;
}  // namespace grit

namespace game {

class AIStateBehaviour;

/// Plays the agent's animation states on the controller's first layer.
class AnimationManager {
  public:
    /// The state started last; empty after a play with `overplay`.
    std::string currentState;
    grit::Ref<grit::Animator> anim;

    AnimationManager() = default;
    explicit AnimationManager(grit::Animator* a);
    /// Cross-fades to `state` over `time` seconds unless it is already the current one.
    void Play(const std::string& state, float time, bool overplay);
    bool CheckAnimExists(const std::string& animName) const;
};

/// A view cone: full angle in degrees and range in metres.
struct VisionCone {
    float coneAngle = 90;
    float sightRange = 10;
    static void reflect(grit::StructFields<VisionCone>& s) {
        s.field("coneAngle", &VisionCone::coneAngle).field("sightRange", &VisionCone::sightRange);
    }
};

/// Sight settings of an agent.
struct Vision {
    /// One tag that makes the agent investigate, and what runs when it does.
    struct AlertTags {
        std::string alertTag;
        grit::Ref<AIStateBehaviour> behaviourScript;
        /// Tag the object gets once seen; empty means "Untagged".
        std::string fallBackTag;
        static void reflect(grit::StructFields<AlertTags>& s) {
            s.field("alertTag", &AlertTags::alertTag)
                .field("behaviourScript", &AlertTags::behaviourScript)
                .field("fallBackTag", &AlertTags::fallBackTag);
        }
    };

    /// Layers that block sight, together with hostileAndAlertLayers.
    uint32_t layersToDetect = 0xFFFFFFFFu;
    /// Layers on which targets and alert objects are searched.
    uint32_t hostileAndAlertLayers = 0;
    std::vector<std::string> hostileTags;
    std::vector<AlertTags> alertTags;
    VisionCone visionDuringNormalState{90, 10};
    VisionCone visionDuringAlertState{100, 15};
    VisionCone visionDuringAttackState{360, 15};
    /// Height of the line of sight above the eye.
    float sightLevel = 1;
    /// How far above the sight level a target may still be seen.
    float maxSightLevel = 2;
    /// The eye; the character itself when empty.
    grit::Ref<grit::SceneObject> head;
    /// Frames skipped between two vision checks.
    int pulseRate = 10;
    bool showNormalVision = true;
    bool showAlertVision = false;
    bool showAttackVision = false;
    bool showMaxSightLevel = false;

    /// Index of the first entry whose non-empty tag equals `alertTag`; -1 when none.
    int GetAlertTagIndex(const std::string& alertTag) const;
    void DisableAllAlertBehaviours();
    /// Blanks alert entries that repeat a hostile tag (hostile wins).
    void CheckHostileAndAlertItemEqual(bool dialogue);

    static void reflect(grit::StructFields<Vision>& s);
};

/// Patrol settings of an agent.
struct Waypoints {
    /// Patrol points (world space, or the parent's space with `inParentSpace`).
    std::vector<grit::Vec3> waypoints;
    /// Per point, the (x, z) direction to face on arrival; (0, 0) = no turn.
    std::vector<grit::Vec2> waypointsRotation;
    float timeBeforeTurning = 0.2f;
    /// Turning speed used when a caller passes 0.
    float turnSpeed = 2;
    /// After the last point start again at the first.
    bool loop = false;
    /// After the last point walk the route backwards, and so on (when not looping).
    bool pingPong = false;
    /// Patrol to random points around the start instead of the list.
    bool randomize = true;
    float randomizeRadius = 20;
    bool showRandomizeRadius = false;
    /// Points and directions are in the agent's parent's space (level templates).
    bool inParentSpace = false;
    std::string rightTurnAnimNormal, leftTurnAnimNormal;
    std::string rightTurnAnimAlert, leftTurnAnimAlert;
    float turningAnimT = 0.25f;
    /// Turn in place before walking toward a corner too far to the side.
    bool useMovementTurning = false;
    /// Cosine threshold of that test, clamped to [-1, 0.97].
    float movementTurningSensitivity = 0.7f;

    static void reflect(grit::StructFields<Waypoints>& s);
};

class VigilAI : public grit::Component {
  public:
    enum class State : int32_t {
        normal = 0,
        alert = 1,
        attack = 2,
        goingToCover = 3,
        sawAlertTag = 4,
        returningToAlert = 5,
        surprised = 6,
        distracted = 7,
        hit = 8,
        death = 9,
    };
    static const char* stateName(State s);

    /// One entry of the state history the debug view shows.
    struct StateChange {
        double time = 0;
        uint64_t frame = 0;
        State from = State::normal;
        State to = State::normal;
    };
    /// What the debug overlay draws for one agent.
    struct DebugView {
        State state = State::normal;
        grit::Vec3 eye;
        grit::Vec3 forward;
        float coneAngle = 0;
        float sightRange = 0;
        /// Corners of the last path, from the agent on.
        std::vector<grit::Vec3> path;
        grit::Vec3 destination;
        bool hasTarget = false;
        grit::Vec3 target;
        std::vector<StateChange> history;
    };
    /// State changes kept for the debug view.
    static constexpr size_t kHistoryLength = 8;
    /// Random patrol points drawn before the agent keeps the point it has.
    static constexpr int kMaxRandomDraws = 16;

    // Designer-set fields.
    bool useRootMotion = false;
    /// Offset of the centre (eye) point from the position, in world axes.
    grit::Vec3 centerPosition{0, 1.2f, 0};
    bool showCenterPosition = true;
    /// Content path of the voice set (an AudioScriptable record).
    std::string audioScriptable;
    Waypoints waypoints;
    Vision vision;
    bool checkEnemyContact = false;
    float enemyContactRadius = 1.2f;
    bool showEnemyContactRadius = false;
    bool useNormalStateOnAwake = false;
    grit::Ref<AIStateBehaviour> normalStateBehaviour;
    bool useAlertStateOnAwake = false;
    grit::Ref<AIStateBehaviour> alertStateBehaviour;
    grit::Ref<AIStateBehaviour> attackStateBehaviour;
    bool coverShooterMode = false;
    grit::Ref<AIStateBehaviour> coverShooterBehaviour;
    grit::Ref<AIStateBehaviour> goingToCoverBehaviour;
    bool useSurprisedState = false;
    grit::Ref<AIStateBehaviour> surprisedStateBehaviour;
    bool canDistract = true;
    grit::Ref<AIStateBehaviour> distractedStateBehaviour;
    float priorityLevel = 50;
    bool playDistractedAudios = false;
    grit::Ref<AIStateBehaviour> hitStateBehaviour;
    std::string deathAnim;
    float deathAnimT = 0.25f;
    bool playDeathAudio = false;
    bool disableVigilOnDeath = false;
    /// Impulse (newton-seconds) that throws the ragdoll away from the killer at death.
    float deathPush = 60;
    bool warnEmptyBehavioursOnStart = true;
    bool isDead = false;

    // Runtime fields (read by the behaviours; the settable ones are written by them too).
    grit::Ref<grit::Animator> anim;
    grit::Ref<grit::NavAgent> navmeshAgent;
    grit::NavPath path;
    AnimationManager animManager;
    State state = State::normal;
    int waypointIndex = -1;
    bool isPathReachable = false;
    grit::Ref<grit::AudioSource> agentAudio;
    grit::Vec3 endDestination;
    State previousState = State::normal;
    grit::Ref<grit::SceneObject> enemyToAttack;
    grit::Vec3 checkEnemyPosition;
    float captureEnemyTimeStamp = 0;
    grit::Vec3 enemyColPoint;
    bool isAttacking = false;
    float distanceToEnemySqrMag = 0;
    float distanceToEnemy = 0;
    grit::Vec3 enemyPosOnSurprised;
    std::string sawAlertTagName;
    grit::Vec3 sawAlertTagPos;
    bool movedToLocation = false;
    bool stayIdle = false;
    bool isIdle = false;
    bool hitRegistered = false;
    bool changedState = false;
    grit::Ref<grit::SceneObject> hitEnemy;
    grit::Vec3 pathCorner;
    grit::Vec3 startPosition;
    /// Path corners still to walk, in order; its buffer is reused, so walking allocates nothing.
    struct CornerQueue {
        std::vector<grit::Vec3> items;
        size_t head = 0;
        void clear() { items.clear(), head = 0; }
        void push_back(grit::Vec3 v) { items.push_back(v); }
        bool empty() const { return head >= items.size(); }
        grit::Vec3 front() const { return items[head]; }
        void pop_front() { ++head; }
    };
    CornerQueue cornersQueue;
    bool isturningToCorner = false;
    grit::Ref<AIStateBehaviour> lastEnabledBehaviour;
    int visionCheckElapsed = 0;
    int closestPointElapsed = 5;
    int checkSurroundingElapsed = 0;
    std::vector<grit::Ref<grit::Collider>> visionColl;
    grit::Ref<grit::SceneObject> visionT;

    VigilAI();
    ~VigilAI() override;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onRootMotion() override;
    void onEnabled() override;
    void onDisabled() override;

    // State machine and operations.
    void SetState(State s);
    /// Number form for scene events and tests; values outside 0..9 are refused.
    void SetStateNumber(int s);
    void ChangeState(std::string s);
    void Hit(grit::Ref<grit::SceneObject> enemy);
    void Death();
    void Attack();
    void StopAttack();
    void MoveToLocation(grit::Vec3 p);
    /// Reacts to a noise at `location`: turns to it, checks it, goes back.
    void Distract(grit::Vec3 location, bool playAudio);
    void IgnoreMoveToLocation();
    void StayIdle();
    bool IsIdle();
    void DisableAllBehaviours();
    bool IsAudioScriptableEmpty();
    bool PlayAudio(const grit::AudioClipRef& c);
    void StopAudio();
    const AudioScriptable* voices() const { return voices_.get(); }
    void setVoices(std::shared_ptr<AudioScriptable> v) { voices_ = std::move(v); }

    // Sight.
    void VisionCheck();
    void SurroundingsCheck();
    void SetEnemy(grit::Ref<grit::SceneObject> enemy, bool turnStateToAttack);
    void TurnToAttackState();
    void SawAlertTag(grit::SceneObject& alertObj, int index);
    void Surprised();
    grit::SceneObject* CheckSurroundingForTarget();
    float PreviousStateVAngle() const;
    float PreviousStateVRange() const;
    /// Cone of the current state (angle 0, range 0 when nothing can be seen).
    VisionCone currentCone() const;
    /// Whether `other` may be asked for help: alive, switched on, its agent switched on.
    bool canBeCalled() const;

    // Walking and turning.
    bool MoveTo(grit::Vec3 location, float moveSpeed, float turnSpeed, const std::string& animName,
                float animT, const std::string& dir, float closestPointDistance);
    bool IsPathReachable(grit::Vec3 position);
    bool ClosestNavMeshPoint(grit::Vec3 center, float range, grit::Vec3& result);
    void RotateTo(grit::Vec3 location, float speed);
    bool TurnTo(grit::Vec3 location, const std::string& leftTurnAnim,
                const std::string& rightTurnAnim, float animT, float turnSpeed);
    grit::Vec3 NextWayPoint();
    bool CheckWayPointRotation();
    bool WayPointTurning();
    grit::Vec3 RandomNavMeshLocation();
    bool IsPointOnNavMesh(grit::Vec3 point, float radius);
    grit::Vec3 GetSamplePosition(grit::Vec3 point, float range);
    grit::Vec3 ValidateYPoint(grit::Vec3 pos);
    static int AngleDir(grit::Vec3 fwd, grit::Vec3 targetDir, grit::Vec3 up);
    /// False when the patrol settings failed their check at start: the agent stands guard.
    bool hasPatrolRoute() const { return patrolValid_; }
    /// Navigation agent radius (0.5 without one).
    float agentRadius() const;

    // Debug view.
    const std::deque<StateChange>& stateHistory() const { return history_; }
    void debugView(DebugView& out) const;

    static void reflect(grit::TypeBuilder<VigilAI>& t);

  private:
    void switchToBehaviour(AIStateBehaviour* b);
    AIStateBehaviour* behaviourForState() const;
    void fillEmptyBehaviourSlots();
    void warnEmptyBehaviours();
    void validateWaypoints();
    void rootMotionCorrection();
    void deathMissionCheck();
    void fallLimp(grit::Vec3 velocity, const grit::SceneObject* attacker);
    bool GetNextCorner();
    bool GoToCorner(const std::string& anim, float animT, float moveSpeed, float turnSpeed,
                    const std::string& dir);
    std::string GetTurnAnim(const std::string& dir) const;
    bool lineOfSight(grit::SceneObject& target, grit::PhysicsWorld& physics, grit::Vec3 centre,
                     uint32_t mask);
    grit::NavMesh* navMesh() const;
    grit::PhysicsWorld* physics() const;
    grit::Vec3 center() const;
    grit::SceneObject& eye() const;
    void recordStateChange(State from, State to);

    std::shared_ptr<AudioScriptable> voices_;
    std::deque<StateChange> history_;
    std::vector<grit::Collider*> colliderScratch_;
    std::vector<grit::Vec3> lastPath_;
    bool patrolValid_ = true;
    int waypointStep_ = 1;
    bool started_ = false;
};

}  // namespace game

// The behaviours' base, so that code holding the agent's behaviour references sees it whole.
#include "game/ai/behaviours/ai_state_behaviour.h"  // IWYU pragma: export
