// The animator component: its controller and skeleton, parameters, the IK goals set during the
// IK pass, and the order of one evaluation (states, pose, bones, root motion, IK, events).
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace grit {

namespace {

using B = HumanoidBone;

}  // namespace

void Animator::reflect(TypeBuilder<Animator>& t) {
    // These strings are the names by which scene data and calls by name reach the members, so
    // renaming one breaks whatever refers to it.
    t.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed)
        .field("updateMode", &Animator::updateMode)
        .method("SetTrigger", &Animator::setTriggerByName)
        .method("ResetTrigger", &Animator::resetTriggerByName)
        .method("Play", &Animator::playByName);
}

void Animator::setTriggerByName(std::string name) {
    setTrigger(name);
}
void Animator::resetTriggerByName(std::string name) {
    resetTrigger(name);
}
void Animator::playByName(std::string state) {
    play(state);
}

void Animator::onEnabled() {
    if (AnimationSystem* s = engine().system<AnimationSystem>())
        s->add(*this);
    else
        warnOnce("#system",
                 "Animator on '" + object().name() + "': no animation system; it will not play");
}

void Animator::onDisabled() {
    // The system keeps plain pointers, so an animator has to leave the list before it goes away.
    if (AnimationSystem* s = engine().system<AnimationSystem>()) s->remove(*this);
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    // The key decides, not the text: a second message under a known key is swallowed even if it
    // reads differently. The set belongs to this animator, so another one still warns for itself.
    if (warned_.insert(key).second) log::warning(text);
}

// ---------------------------------------------------------------- set-up

void Animator::setController(std::shared_ptr<const ControllerAsset> asset) {
    asset_ = std::move(asset);
    // From here on ensureReady ignores the controller path, even if the asset given is null; the
    // animator is then simply not ready.
    codeController_ = true;
    loadFailed_ = false;
    resetState();
}

bool Animator::isReady() {
    return ensureReady();
}

bool Animator::ensureReady() {
    // Nearly every public call comes through here, so changing the controller field takes effect
    // at the next call or evaluation.
    if (!codeController_ && loadedPath_ != controller) {
        // Noted before loading, so a path that fails is logged once and not tried again until the
        // field changes.
        loadedPath_ = controller;
        asset_.reset();
        loadFailed_ = false;
        if (!controller.empty()) {
            AnimationSystem* s = engine().system<AnimationSystem>();
            std::string error;
            if (s)
                asset_ = s->library().controller(controller, error);
            else
                error = "no animation system";
            if (!asset_) {
                loadFailed_ = true;
                log::error("Animator on '" + object().name() + "': controller " + error);
            }
        }
        // Runs after a failed load too, so no parameters or layers of the previous controller
        // remain.
        resetState();
    }
    if (!asset_) return false;
    HumanoidMap* map = map_.get();
    // Binds again when the map reports a new generation or the map once found is gone. The raw
    // index test tells that last case from never having had a map, which would otherwise search
    // the children on every call.
    if (!bound_ || (map && map->generation() != mapGeneration_) || (!map && map_.rawIndex() != 0))
        bindSkeleton();
    return true;
}

void Animator::resetState() {
    // Both lists are rebuilt in the asset's order, because indexes found in the asset are used
    // directly on params_ and layers_. Values set earlier are lost and every layer returns to its
    // default state.
    params_.clear();
    layers_.clear();
    curves_.clear();
    bound_ = false;
    if (!asset_) return;
    for (const auto& p : asset_->parameters) {
        ParamValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        params_.push_back(v);
    }
    for (const auto& l : asset_->layers) {
        LayerState s;
        s.weight = l.weight;
        s.current.state = l.defaultState;
        layers_.push_back(s);
    }
}

void Animator::rebind() {
    // Only marks the binding as stale; the bones are looked up again by the next call that needs
    // them.
    bound_ = false;
    if (HumanoidMap* m = map_.get()) m->rebind();
}

void Animator::bindSkeleton() {
    // Set even if no map turns up, so an object without a skeleton is not searched again each
    // time.
    bound_ = true;
    HumanoidMap* map = object().getComponent<HumanoidMap>();
    if (!map) map = object().getComponentInChildren<HumanoidMap>(true);
    map_ = map;
    mapGeneration_ = map ? map->generation() : -1;
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        BoneSlot& slot = bones_[static_cast<size_t>(i)];
        // Cleared first, so a bone missing from the new skeleton does not keep the object of the
        // old one.
        slot = BoneSlot{};
        SceneObject* o = map ? map->bone(static_cast<HumanoidBone>(i)) : nullptr;
        // Read again after each lookup in case bone() moves the generation on; an outdated number
        // would make ensureReady bind again.
        if (map) mapGeneration_ = map->generation();
        if (!o) continue;
        slot.object = o;
        // The rest pose is whatever local pose the bone has at the moment of binding.
        slot.restRotation = o->localRotation();
        slot.restPosition = o->localPosition();
        slot.present = true;
    }
    if (SceneObject* head = bones_[static_cast<size_t>(B::Head)].object.get())
        headForward_ = (head->rotation().inverse() * object().forward()).normalized();
    for (size_t e = 0; e < 2; ++e)
        if (SceneObject* eye =
                bones_[static_cast<size_t>(e == 0 ? B::LeftEye : B::RightEye)].object.get())
            eyeForward_[e] = (eye->rotation().inverse() * object().forward()).normalized();

    // Bones the clips animate but the skeleton lacks are skipped, with one warning each
    // naming the first clip that wants the bone.
    std::array<const Clip*, kHumanoidBoneCount> usedBy{};
    for (const auto& l : asset_->layers)
        for (const auto& s : l.states)
            for (const auto& c : s.motion.children) {
                for (const auto& [b, track] : c.clip->rotations)
                    if (!usedBy[static_cast<size_t>(b)])
                        usedBy[static_cast<size_t>(b)] = c.clip.get();
                // Hips can be driven without a rotation track, so they are checked separately.
                if (c.clip->hasHips && !usedBy[static_cast<size_t>(B::Hips)])
                    usedBy[static_cast<size_t>(B::Hips)] = c.clip.get();
            }
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        const Clip* clip = usedBy[static_cast<size_t>(i)];
        if (!clip || bones_[static_cast<size_t>(i)].present) continue;
        std::string bone = humanoidBoneName(static_cast<HumanoidBone>(i));
        warnOnce("#bone:" + bone, "Animator on '" + object().name() +
                                      "': the skeleton has no bone '" + bone + "' (animated by " +
                                      clip->asset + "); its animation is skipped");
    }
}

SceneObject* Animator::bone(HumanoidBone b) {
    // Does not load a controller path. Without an asset the map is asked directly and the slots
    // stay untouched.
    if (!bound_ && asset_) bindSkeleton();
    if (!asset_) {
        HumanoidMap* map = object().getComponent<HumanoidMap>();
        if (!map) map = object().getComponentInChildren<HumanoidMap>(true);
        return map ? map->bone(b) : nullptr;
    }
    return bones_[static_cast<size_t>(b)].object.get();
}

// ---------------------------------------------------------------- parameters

int Animator::param(std::string_view name, AnimParamType type, const char* asked) {
    // A valid index means that both name and type match. On -1 the setters do nothing and the
    // getters return zero or false.
    if (!ensureReady()) {
        // A failed load has already been logged, so it gets no second message here.
        if (!loadFailed_)
            warnOnce("#noctl", "Animator on '" + object().name() + "' has no controller");
        return -1;
    }
    int i = asset_->findParameter(name);
    if (i < 0) {
        warnOnce("param:" + std::string(name), "Animator on '" + object().name() +
                                                   "': no parameter '" + std::string(name) +
                                                   "' in " + asset_->asset);
        return -1;
    }
    AnimParamType actual = asset_->parameters[static_cast<size_t>(i)].type;
    if (actual != type) {
        warnOnce("type:" + std::string(name), "Animator on '" + object().name() + "': parameter '" +
                                                  std::string(name) + "' is " +
                                                  animParamTypeName(actual) + ", not " + asked);
        return -1;
    }
    return i;
}

void Animator::setFloat(std::string_view name, float value) {
    int i = param(name, AnimParamType::Float, "float");
    // A non-finite value is dropped and the old one stays, which keeps NaN out of conditions and
    // state speeds.
    if (i >= 0 && std::isfinite(value)) params_[static_cast<size_t>(i)].f = value;
}
void Animator::setInt(std::string_view name, int value) {
    int i = param(name, AnimParamType::Int, "int");
    if (i >= 0) params_[static_cast<size_t>(i)].i = value;
}
void Animator::setBool(std::string_view name, bool value) {
    int i = param(name, AnimParamType::Bool, "bool");
    if (i >= 0) params_[static_cast<size_t>(i)].b = value;
}
void Animator::setTrigger(std::string_view name) {
    int i = param(name, AnimParamType::Trigger, "trigger");
    // Stays set until a transition that tests it starts or resetTrigger clears it; setting it
    // twice before then still counts once.
    if (i >= 0) params_[static_cast<size_t>(i)].b = true;
}
void Animator::resetTrigger(std::string_view name) {
    int i = param(name, AnimParamType::Trigger, "trigger");
    if (i >= 0) params_[static_cast<size_t>(i)].b = false;
}
float Animator::getFloat(std::string_view name) {
    int i = param(name, AnimParamType::Float, "float");
    return i >= 0 ? params_[static_cast<size_t>(i)].f : 0.0f;
}
int Animator::getInt(std::string_view name) {
    int i = param(name, AnimParamType::Int, "int");
    return i >= 0 ? params_[static_cast<size_t>(i)].i : 0;
}
bool Animator::getBool(std::string_view name) {
    if (!ensureReady()) return false;
    // Looked up here first because param() would warn about a trigger being asked for as a bool.
    int i = asset_->findParameter(name);
    // Triggers read as bools: set until consumed.
    if (i >= 0 && asset_->parameters[static_cast<size_t>(i)].type == AnimParamType::Trigger)
        return params_[static_cast<size_t>(i)].b;
    i = param(name, AnimParamType::Bool, "bool");
    return i >= 0 && params_[static_cast<size_t>(i)].b;
}
bool Animator::hasParameter(std::string_view name) {
    return ensureReady() && asset_->findParameter(name) >= 0;
}

// ---------------------------------------------------------------- root motion

Vec3 Animator::rootPosition() const {
    return object().position() + deltaPosition_;
}
Quat Animator::rootRotation() const {
    // The delta stands on the left, so it turns the object about the axes of the space its
    // rotation is given in, not about its own.
    return (deltaRotation_ * object().rotation()).normalized();
}

// ---------------------------------------------------------------- IK goals

void Animator::setIkPosition(IkGoal g, Vec3 p) {
    // In all these setters a non-finite value is ignored and the previous goal stays.
    if (p.isFinite()) goals_[idx(g)].position = p;
}
void Animator::setIkRotation(IkGoal g, Quat q) {
    if (q.isFinite()) goals_[idx(g)].rotation = q.normalized();
}
void Animator::setIkPositionWeight(IkGoal g, float w) {
    if (std::isfinite(w)) goals_[idx(g)].positionWeight = clamp01(w);
}
void Animator::setIkRotationWeight(IkGoal g, float w) {
    if (std::isfinite(w)) goals_[idx(g)].rotationWeight = clamp01(w);
}
void Animator::setIkHintPosition(IkGoal g, Vec3 p) {
    if (p.isFinite()) goals_[idx(g)].hint = p;
}
void Animator::setIkHintWeight(IkGoal g, float w) {
    if (std::isfinite(w)) goals_[idx(g)].hintWeight = clamp01(w);
}
void Animator::setLookAtPosition(Vec3 target) {
    if (target.isFinite()) lookAtTarget_ = target;
}
void Animator::setLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    // One NaN or infinity makes the whole sum non-finite, so a single test covers all five, and
    // either all are stored or none.
    if (!std::isfinite(weight + body + head + eyes + clamp)) return;
    lookWeight_ = clamp01(weight);
    lookBody_ = clamp01(body);
    lookHead_ = clamp01(head);
    lookEyes_ = clamp01(eyes);
    lookClamp_ = clamp01(clamp);
}
void Animator::setBodyPosition(Vec3 p) {
    if (!p.isFinite()) return;
    bodyPosition_ = p;
    // The flag records that a position was given, which the value alone could not show.
    bodyPositionSet_ = true;
}
void Animator::setBodyRotation(Quat q) {
    if (!q.isFinite()) return;
    bodyRotation_ = q.normalized();
    bodyRotationSet_ = true;
}

float Animator::curve(std::string_view name) const {
    for (const auto& [n, v] : curves_)
        if (n == name) return v;
    // An unknown name reads the same as a curve whose value is 0.
    return 0;
}

// ---------------------------------------------------------------- evaluation

void Animator::evaluate(float dt) {
    if (!ensureReady()) return;
    // A bad step becomes 0 instead of ending the pass, so transitions are still checked and the
    // pose is still written while time stands still.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    float rate = std::isfinite(speed) ? speed : 0.0f;
    if (rate < 0) {
        warnOnce("#speed", "Animator on '" + object().name() + "': negative speed plays as 0");
        rate = 0;
    }
    // A step of 0.02 s at speed 1.5 moves the states by 0.03 s; fades run on the same scaled time.
    dt *= rate;
    // The layers add to these, so they must be empty before the loop or the last pass would count
    // again.
    events_.clear();
    rootLocalDelta_ = {};
    rootYawDelta_ = 0;
    // All layers settle their states before the pose is built, so a transition started now already
    // shows in this pass.
    for (size_t l = 0; l < layers_.size(); ++l)
        advanceLayer(l, dt);
    evaluatePose();
    evaluateCurves();
    writeBones();
    handleRootMotion();
    // If the animator is no longer live at this point, IK is skipped and the collected events are
    // never fired; the next pass clears them.
    if (!isLive()) return;
    runIk();
    if (!isLive()) return;
    // Last, so handlers find the bones, root motion and IK of this pass finished, and a state they
    // play shows from the next one.
    fireEvents();
}

}  // namespace grit
