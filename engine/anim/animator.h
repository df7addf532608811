#pragma once
// Drives a character from an animation controller: parameters, layers, states and
// transitions, clip events, root motion and the IK goals set in the IK pass.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/anim/humanoid.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace grit {

enum class AnimatorUpdateMode : int {
    Normal = 0,    // every frame, scaled time
    Physics = 1,   // in each fixed step, with the physics
    Unscaled = 2,  // every frame, real time
};

enum class IkGoal : int { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorStateInfo {
    bool valid = false;
    std::string name;
    /// Whole part counts the loops done.
    float normalizedTime = 0;
    /// Seconds of one pass through the state at speed 1.
    float length = 0;
    bool loop = false;
    bool inTransition = false;
    /// The state being faded out, while in transition.
    std::string previousName;
    /// 0 at the start of the cross-fade, 1 at its end (1 when not fading).
    float transitionProgress = 1;
};

class Animator : public Component {
  public:
    /// Controller asset, a content path such as "anim/player.controller.json".
    std::string controller;
    /// Move the object by the animation's root motion (unless a component takes it over).
    bool applyRootMotion = false;
    /// Playback rate of every layer.
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    static void reflect(TypeBuilder<Animator>& t);

    void onEnabled() override;
    void onDisabled() override;

    /// Uses a controller made in code (tests, tools) instead of the asset path.
    void setController(std::shared_ptr<const ControllerAsset> asset);
    const ControllerAsset* controllerAsset() const { return asset_.get(); }
    /// Controller loaded and state set up; loads on first call.
    bool isReady();

    // Parameters. Unknown names and wrong types are warned about once per name.
    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name);
    int getInt(std::string_view name);
    bool getBool(std::string_view name);
    bool hasParameter(std::string_view name);

    // States. Layer -1 means the first layer that has the state.
    /// Cross-fades to a state over `seconds` of animation time.
    void crossFade(std::string_view state, float seconds, int layer = -1,
                   float normalizedOffset = 0);
    /// Jumps to a state at a normalised time, no fade.
    void play(std::string_view state, float normalizedTime = 0, int layer = -1);
    bool hasState(int layer, std::string_view state);
    AnimatorStateInfo currentState(int layer = 0);
    int layerCount();
    int layerIndex(std::string_view name);
    float layerWeight(int layer);
    void setLayerWeight(int layer, float weight);

    // Root motion of the last evaluation, in world space.
    Vec3 deltaPosition() const { return deltaPosition_; }
    Quat deltaRotation() const { return deltaRotation_; }
    /// Where the root would be with this evaluation's motion applied.
    Vec3 rootPosition() const;
    Quat rootRotation() const;

    // Skeleton.
    SceneObject* bone(HumanoidBone b);
    HumanoidMap* humanoid() const { return map_.get(); }
    /// Finds the skeleton and its rest pose again.
    void rebind();

    // IK goals, set during the IK pass (onIkPass). Weights fall back to 0 every evaluation.
    void setIkPosition(IkGoal goal, Vec3 position);
    void setIkRotation(IkGoal goal, Quat rotation);
    void setIkPositionWeight(IkGoal goal, float weight);
    void setIkRotationWeight(IkGoal goal, float weight);
    /// The goal's position: the animated end bone until set.
    Vec3 ikPosition(IkGoal goal) const { return goals_[idx(goal)].position; }
    Quat ikRotation(IkGoal goal) const { return goals_[idx(goal)].rotation; }
    float ikPositionWeight(IkGoal goal) const { return goals_[idx(goal)].positionWeight; }
    float ikRotationWeight(IkGoal goal) const { return goals_[idx(goal)].rotationWeight; }
    /// The knee or elbow bends towards this point with `weight`.
    void setIkHintPosition(IkGoal goal, Vec3 position);
    void setIkHintWeight(IkGoal goal, float weight);
    void setLookAtPosition(Vec3 target);
    /// `clamp` limits the turn: 0 free, 0.5 up to 90 degrees, 1 none.
    void setLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0,
                         float clamp = 0.5f);
    /// The hips' world position after evaluation; setting it moves the body before the limbs.
    Vec3 bodyPosition() const { return bodyPosition_; }
    void setBodyPosition(Vec3 position);
    Quat bodyRotation() const { return bodyRotation_; }
    void setBodyRotation(Quat rotation);

    /// Value of a float curve of the playing clips (also written to a float parameter of the
    /// same name when the controller has one); 0 when no clip carries it.
    float curve(std::string_view name) const;

    /// One evaluation: states, pose, bones, root motion, IK pass, events. The system calls it.
    void evaluate(float dt);

  private:
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct StatePlay {
        int state = -1;
        float time = 0;
        float prevTime = 0;
    };
    struct LayerState {
        StatePlay current, from;
        bool fading = false;
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
    };
    struct BoneSlot {
        Ref<SceneObject> object;
        Quat restRotation;
        Vec3 restPosition;
        bool present = false;
    };
    struct Goal {
        Vec3 position;
        Quat rotation;
        float positionWeight = 0, rotationWeight = 0;
        Vec3 hint;
        float hintWeight = 0;
    };
    struct PoseBuffer {
        std::array<Quat, kHumanoidBoneCount> rot;
        Vec3 hips;
    };
    struct PendingEvent {
        const AnimEvent* event;
    };

    void setTriggerByName(std::string name);
    void resetTriggerByName(std::string name);
    void playByName(std::string state);
    static size_t idx(IkGoal g) { return static_cast<size_t>(g); }
    bool ensureReady();
    void bindSkeleton();
    void resetState();
    int param(std::string_view name, AnimParamType type, const char* asked);
    void warnOnce(const std::string& key, const std::string& text);
    int resolveLayer(std::string_view state, int layer, int& stateIndex, const char* op);

    void advanceLayer(size_t layer, float dt);
    float stateLength(const StateDef& s) const;
    float stateSpeed(const StateDef& s) const;
    void motionWeights(const MotionDef& m, std::vector<float>& out) const;
    void advancePlay(const LayerDef& def, StatePlay& play, float dt) const;
    void collectEvents(const StateDef& s, const StatePlay& play);
    bool exitReached(const TransitionDef& t, const StateDef& s, const StatePlay& play) const;
    bool conditionsHold(const TransitionDef& t) const;
    void startTransition(LayerState& L, const TransitionDef& t);
    void accumulateRoot(const StateDef& s, const StatePlay& play, float weight);
    void samplePlay(const LayerDef& def, const StatePlay& play, PoseBuffer& out);
    void evaluatePose();
    void evaluateCurves();
    void writeBones();
    void handleRootMotion();
    void runIk();
    void solveLimb(IkGoal goal);
    /// Refuses (with an error naming the object) the IK of a limb whose mapped bones do not
    /// hang one below the other.
    void checkLimbChains();
    void solveLookAt();
    void fireEvents();

    std::shared_ptr<const ControllerAsset> asset_;
    std::string loadedPath_;
    bool codeController_ = false;
    bool loadFailed_ = false;
    std::vector<ParamValue> params_;
    std::vector<LayerState> layers_;
    std::unordered_set<std::string> warned_;

    Ref<HumanoidMap> map_;
    int mapGeneration_ = -1;
    bool bound_ = false;
    std::array<BoneSlot, kHumanoidBoneCount> bones_{};
    Vec3 headForward_ = Vec3::forward();
    std::array<Vec3, 2> eyeForward_{Vec3::forward(), Vec3::forward()};

    PoseBuffer pose_, scratchA_, scratchB_, layerPose_;
    std::vector<float> weights_;
    mutable std::vector<float> lengthWeights_;
    std::vector<PendingEvent> events_;
    std::vector<std::pair<std::string, float>> curves_;

    Vec3 rootLocalDelta_;
    float rootYawDelta_ = 0;
    Vec3 deltaPosition_;
    Quat deltaRotation_;

    std::array<Goal, 4> goals_{};
    std::array<bool, 4> limbRefused_{};
    Vec3 lookAtTarget_;
    float lookWeight_ = 0, lookBody_ = 0, lookHead_ = 1, lookEyes_ = 0, lookClamp_ = 0.5f;
    Vec3 bodyPosition_;
    Quat bodyRotation_;
    bool bodyPositionSet_ = false, bodyRotationSet_ = false;
    bool inIkPass_ = false;
};

}  // namespace grit
