#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/anim/ik.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace grit {

namespace {

using B = HumanoidBone;

struct LimbChain {
    B upper, lower, end;
    Vec3 bend;  // default bend direction in character space
};
constexpr std::array<LimbChain, 4> kLimbs = {{
    {B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, {0, 0, 1}},
    {B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, {0, 0, 1}},
    {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, {0, 0, -1}},
    {B::RightUpperArm, B::RightLowerArm, B::RightHand, {0, 0, -1}},
}};

// Adds `q` with weight `w` to a running sum on one hemisphere (normalised by the caller).
void accumulate(Quat& sum, const Quat& q, float w) {
    float s = dot(sum, q) < 0 ? -w : w;
    sum.x += q.x * s;
    sum.y += q.y * s;
    sum.z += q.z * s;
    sum.w += q.w * s;
}

// Normalised times start at 0 and stay small enough to count loops exactly.
float sanitizeTime(float t) {
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1e6f) : 0.0f;
}

const char* goalName(IkGoal g) {
    switch (g) {
        case IkGoal::LeftFoot:
            return "left foot";
        case IkGoal::RightFoot:
            return "right foot";
        case IkGoal::LeftHand:
            return "left hand";
        case IkGoal::RightHand:
            return "right hand";
    }
    return "?";
}

}  // namespace

void Animator::reflect(TypeBuilder<Animator>& t) {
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
    if (AnimationSystem* s = engine().system<AnimationSystem>()) s->remove(*this);
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) log::warning(text);
}

// ---------------------------------------------------------------- set-up

void Animator::setController(std::shared_ptr<const ControllerAsset> asset) {
    asset_ = std::move(asset);
    codeController_ = true;
    loadFailed_ = false;
    resetState();
}

bool Animator::isReady() {
    return ensureReady();
}

bool Animator::ensureReady() {
    if (!codeController_ && loadedPath_ != controller) {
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
        resetState();
    }
    if (!asset_) return false;
    HumanoidMap* map = map_.get();
    if (!bound_ || (map && map->generation() != mapGeneration_) || (!map && map_.rawIndex() != 0))
        bindSkeleton();
    return true;
}

void Animator::resetState() {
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
    bound_ = false;
    if (HumanoidMap* m = map_.get()) m->rebind();
}

void Animator::bindSkeleton() {
    bound_ = true;
    HumanoidMap* map = object().getComponent<HumanoidMap>();
    if (!map) map = object().getComponentInChildren<HumanoidMap>(true);
    map_ = map;
    mapGeneration_ = map ? map->generation() : -1;
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
        BoneSlot& slot = bones_[static_cast<size_t>(i)];
        slot = BoneSlot{};
        SceneObject* o = map ? map->bone(static_cast<HumanoidBone>(i)) : nullptr;
        if (map) mapGeneration_ = map->generation();
        if (!o) continue;
        slot.object = o;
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
    if (!ensureReady()) {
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

// ---------------------------------------------------------------- states

int Animator::resolveLayer(std::string_view state, int layer, int& stateIndex, const char* op) {
    stateIndex = -1;
    if (!ensureReady()) return -1;
    if (layer >= static_cast<int>(asset_->layers.size())) {
        warnOnce("#layer:" + std::to_string(layer),
                 "Animator on '" + object().name() + "': no layer " + std::to_string(layer));
        return -1;
    }
    for (int l = layer < 0 ? 0 : layer; l < static_cast<int>(asset_->layers.size()); ++l) {
        stateIndex = asset_->layers[static_cast<size_t>(l)].findState(state);
        if (stateIndex >= 0) return l;
        if (layer >= 0) break;
    }
    warnOnce("state:" + std::string(state), "Animator on '" + object().name() + "': " + op +
                                                " to unknown state '" + std::string(state) + "'");
    return -1;
}

void Animator::crossFade(std::string_view state, float seconds, int layer, float normalizedOffset) {
    int s;
    int l = resolveLayer(state, layer, s, "cross-fade");
    if (l < 0) return;
    LayerState& L = layers_[static_cast<size_t>(l)];
    if (!(seconds > 0)) {
        play(state, normalizedOffset, l);
        return;
    }
    normalizedOffset = sanitizeTime(normalizedOffset);
    L.from = L.current;
    L.current = {s, normalizedOffset, normalizedOffset};
    L.fading = true;
    L.fadeElapsed = 0;
    L.fadeDuration = seconds;
}

void Animator::play(std::string_view state, float normalizedTime, int layer) {
    int s;
    int l = resolveLayer(state, layer, s, "play");
    if (l < 0) return;
    LayerState& L = layers_[static_cast<size_t>(l)];
    normalizedTime = sanitizeTime(normalizedTime);
    L.current = {s, normalizedTime, normalizedTime};
    L.fading = false;
}

bool Animator::hasState(int layer, std::string_view state) {
    if (!ensureReady() || layer < 0 || layer >= static_cast<int>(asset_->layers.size()))
        return false;
    return asset_->layers[static_cast<size_t>(layer)].findState(state) >= 0;
}

AnimatorStateInfo Animator::currentState(int layer) {
    AnimatorStateInfo info;
    if (!ensureReady() || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const LayerDef& def = asset_->layers[static_cast<size_t>(layer)];
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    const StateDef& s = def.states[static_cast<size_t>(L.current.state)];
    info.valid = true;
    info.name = s.name;
    info.normalizedTime = L.current.time;
    info.length = stateLength(s);
    info.loop = s.motion.loop;
    info.inTransition = L.fading;
    if (L.fading) {
        info.previousName = def.states[static_cast<size_t>(L.from.state)].name;
        info.transitionProgress = clamp01(L.fadeElapsed / L.fadeDuration);
    }
    return info;
}

int Animator::layerCount() {
    return ensureReady() ? static_cast<int>(layers_.size()) : 0;
}

int Animator::layerIndex(std::string_view name) {
    if (!ensureReady()) return -1;
    for (size_t i = 0; i < asset_->layers.size(); ++i)
        if (asset_->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::layerWeight(int layer) {
    if (!ensureReady() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (!ensureReady()) return;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        warnOnce("#layer:" + std::to_string(layer),
                 "Animator on '" + object().name() + "': no layer " + std::to_string(layer));
        return;
    }
    if (std::isfinite(weight)) layers_[static_cast<size_t>(layer)].weight = clamp01(weight);
}

// ---------------------------------------------------------------- root motion

Vec3 Animator::rootPosition() const {
    return object().position() + deltaPosition_;
}
Quat Animator::rootRotation() const {
    return (deltaRotation_ * object().rotation()).normalized();
}

// ---------------------------------------------------------------- IK goals

void Animator::setIkPosition(IkGoal g, Vec3 p) {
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
    return 0;
}

// ---------------------------------------------------------------- evaluation

void Animator::evaluate(float dt) {
    if (!ensureReady()) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    float rate = std::isfinite(speed) ? speed : 0.0f;
    if (rate < 0) {
        warnOnce("#speed", "Animator on '" + object().name() + "': negative speed plays as 0");
        rate = 0;
    }
    dt *= rate;
    events_.clear();
    rootLocalDelta_ = {};
    rootYawDelta_ = 0;
    for (size_t l = 0; l < layers_.size(); ++l)
        advanceLayer(l, dt);
    evaluatePose();
    evaluateCurves();
    writeBones();
    handleRootMotion();
    if (!isLive()) return;
    runIk();
    if (!isLive()) return;
    fireEvents();
}

float Animator::stateSpeed(const StateDef& s) const {
    float v = s.speed;
    if (s.speedParameter >= 0) v *= params_[static_cast<size_t>(s.speedParameter)].f;
    return std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
}

void Animator::motionWeights(const MotionDef& m, std::vector<float>& w) const {
    size_t n = m.children.size();
    w.assign(n, 0.0f);
    if (n == 1 || m.kind == MotionDef::Kind::Clip) {
        w[0] = 1;
        return;
    }
    auto value = [&](int p) {
        const ParamValue& v = params_[static_cast<size_t>(p)];
        return asset_->parameters[static_cast<size_t>(p)].type == AnimParamType::Int
                   ? static_cast<float>(v.i)
                   : v.f;
    };
    if (m.kind == MotionDef::Kind::Blend1D) {
        float x = value(m.parameterX);
        if (x <= m.children.front().threshold) {
            w.front() = 1;
            return;
        }
        if (x >= m.children.back().threshold) {
            w.back() = 1;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            float a = m.children[i].threshold, b = m.children[i + 1].threshold;
            if (x >= a && x <= b) {
                float t = b > a ? (x - a) / (b - a) : 0;
                w[i] = 1 - t;
                w[i + 1] = t;
                return;
            }
        }
        return;
    }
    // 2-D: gradient bands over the children's positions.
    Vec2 p{value(m.parameterX), value(m.parameterY)};
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 pi = m.children[i].position;
        float wi = 1;
        for (size_t j = 0; j < n && wi > 0; ++j) {
            if (j == i) continue;
            Vec2 d = m.children[j].position - pi;
            float h = 1 - dot(p - pi, d) / d.lengthSquared();
            wi = std::min(wi, clamp01(h));
        }
        w[i] = wi;
        total += wi;
    }
    if (total <= 1e-6f) {
        // Outside every band: the nearest child.
        size_t best = 0;
        for (size_t i = 1; i < n; ++i)
            if ((m.children[i].position - p).lengthSquared() <
                (m.children[best].position - p).lengthSquared())
                best = i;
        std::fill(w.begin(), w.end(), 0.0f);
        w[best] = 1;
        return;
    }
    for (float& x : w)
        x /= total;
}

float Animator::stateLength(const StateDef& s) const {
    std::vector<float>& w = lengthWeights_;
    motionWeights(s.motion, w);
    float len = 0;
    for (size_t i = 0; i < w.size(); ++i)
        len += w[i] * s.motion.children[i].clip->length;
    return std::max(len, 1e-3f);
}

void Animator::advancePlay(const LayerDef& def, StatePlay& play, float dt) const {
    const StateDef& s = def.states[static_cast<size_t>(play.state)];
    play.prevTime = play.time;
    play.time += dt * stateSpeed(s) / stateLength(s);
}

void Animator::collectEvents(const StateDef& s, const StatePlay& play) {
    float from = play.prevTime, to = play.time;
    if (!(to > from)) return;
    // The clip with the largest blend weight speaks for a blend tree (no double footsteps).
    motionWeights(s.motion, weights_);
    size_t heaviest =
        static_cast<size_t>(std::max_element(weights_.begin(), weights_.end()) - weights_.begin());
    const std::vector<AnimEvent>* lists[2] = {&s.motion.children[heaviest].clip->events, &s.events};
    const bool loop = s.motion.loop;
    // One firing per pass through the event's time, however long the frame (capped at 64
    // loops a frame, for clips far shorter than a frame).
    const double lo = from, hi = to;
    const long long first = static_cast<long long>(std::floor(lo));
    const long long last = std::min(static_cast<long long>(std::floor(hi)), first + 64);
    for (const auto* list : lists) {
        for (const AnimEvent& e : *list) {
            if (!loop) {
                if (e.time >= from && e.time < to) events_.push_back({&e});
                continue;
            }
            for (long long k = first; k <= last; ++k) {
                double t = static_cast<double>(k) + e.time;
                if (t >= lo && t < hi) events_.push_back({&e});
            }
        }
    }
}

bool Animator::conditionsHold(const TransitionDef& t) const {
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[static_cast<size_t>(c.parameter)];
        AnimParamType type = asset_->parameters[static_cast<size_t>(c.parameter)].type;
        float x = type == AnimParamType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.op) {
            case ConditionOp::If:
                ok = v.b;
                break;
            case ConditionOp::IfNot:
                ok = !v.b;
                break;
            case ConditionOp::Greater:
                ok = x > c.threshold;
                break;
            case ConditionOp::Less:
                ok = x < c.threshold;
                break;
            case ConditionOp::Equals:
                ok = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case ConditionOp::NotEqual:
                ok = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitReached(const TransitionDef& t, const StateDef& s, const StatePlay& play) const {
    if (!t.hasExitTime) return true;
    if (!s.motion.loop || t.exitTime >= 1) return play.time >= t.exitTime;
    // Looping: the exit time comes round once per loop.
    const double from = play.prevTime, to = play.time;
    if (to - from >= 1) return true;
    for (double k = std::floor(from); k <= std::floor(to); k += 1) {
        double e = k + t.exitTime;
        if (e >= from && e < to) return true;
    }
    return false;
}

void Animator::startTransition(LayerState& L, const TransitionDef& t) {
    for (const auto& c : t.conditions)
        if (asset_->parameters[static_cast<size_t>(c.parameter)].type == AnimParamType::Trigger)
            params_[static_cast<size_t>(c.parameter)].b = false;  // consumed
    if (t.duration > 0) {
        L.from = L.current;
        L.fading = true;
        L.fadeElapsed = 0;
        L.fadeDuration = t.duration;
    } else {
        L.fading = false;
    }
    L.current = {t.target, t.offset, t.offset};
}

void Animator::accumulateRoot(const StateDef& s, const StatePlay& play, float weight) {
    if (weight <= 0) return;
    motionWeights(s.motion, weights_);
    for (size_t i = 0; i < weights_.size(); ++i) {
        float w = weights_[i] * weight;
        const Clip& c = *s.motion.children[i].clip;
        if (w <= 0 || !c.hasRoot) continue;
        Vec3 d;
        float yaw;
        c.rootMotion(play.prevTime, play.time, d, yaw);
        rootLocalDelta_ += d * w;
        rootYawDelta_ += yaw * w;
    }
}

void Animator::advanceLayer(size_t l, float dt) {
    const LayerDef& def = asset_->layers[l];
    LayerState& L = layers_[l];
    advancePlay(def, L.current, dt);
    if (L.fading) {
        advancePlay(def, L.from, dt);
        L.fadeElapsed += dt;
        if (L.fadeElapsed >= L.fadeDuration) L.fading = false;
    }
    const StateDef& cur = def.states[static_cast<size_t>(L.current.state)];
    collectEvents(cur, L.current);
    float wCur = L.fading ? clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
    if (L.fading) collectEvents(def.states[static_cast<size_t>(L.from.state)], L.from);
    if (l == 0) {
        accumulateRoot(cur, L.current, wCur);
        if (L.fading)
            accumulateRoot(def.states[static_cast<size_t>(L.from.state)], L.from, 1 - wCur);
    }

    // Any-state transitions may cut into a fade; a state's own ones wait for it to finish.
    for (const auto& t : def.anyState) {
        if (t.target == L.current.state && !t.canTransitionToSelf) continue;
        if (conditionsHold(t)) {
            startTransition(L, t);
            return;
        }
    }
    if (L.fading) return;
    for (const auto& t : cur.transitions) {
        if (exitReached(t, cur, L.current) && conditionsHold(t)) {
            startTransition(L, t);
            return;
        }
    }
}

void Animator::samplePlay(const LayerDef& def, const StatePlay& play, PoseBuffer& out) {
    const StateDef& s = def.states[static_cast<size_t>(play.state)];
    motionWeights(s.motion, weights_);
    const auto& kids = s.motion.children;
    // Clips that count, with their sample times (a blend tree runs its children in step).
    struct Contribution {
        const Clip* clip;
        float seconds, weight;
    };
    Contribution parts[16];
    size_t n = 0;
    for (size_t i = 0; i < kids.size() && n < std::size(parts); ++i)
        if (weights_[i] > 0)
            parts[n++] = {kids[i].clip.get(), kids[i].clip->secondsAt(play.time), weights_[i]};
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        size_t bi = static_cast<size_t>(b);
        if (!def.mask[bi] || !bones_[bi].present) continue;
        const HumanoidBone bone = static_cast<HumanoidBone>(b);
        if (n == 1) {
            out.rot[bi] = parts[0].clip->boneAt(bone, parts[0].seconds);
            continue;
        }
        // Weighted sum on one hemisphere, normalised: close to slerp for poses this near.
        Quat sum{0, 0, 0, 0};
        for (size_t i = 0; i < n; ++i)
            accumulate(sum, parts[i].clip->boneAt(bone, parts[i].seconds), parts[i].weight);
        out.rot[bi] = sum.normalized();
    }
    out.hips = {};
    for (size_t i = 0; i < n; ++i)
        out.hips += parts[i].clip->hipsAt(parts[i].seconds) * parts[i].weight;
}

void Animator::evaluatePose() {
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerDef& def = asset_->layers[l];
        const LayerState& L = layers_[l];
        float layerW = l == 0 ? 1.0f : L.weight;
        if (layerW <= 0) continue;
        PoseBuffer& target = l == 0 ? pose_ : layerPose_;
        samplePlay(def, L.current, target);
        if (L.fading) {
            samplePlay(def, L.from, scratchA_);
            float w = clamp01(L.fadeElapsed / L.fadeDuration);
            for (size_t b = 0; b < static_cast<size_t>(kHumanoidBoneCount); ++b)
                if (def.mask[b] && bones_[b].present)
                    target.rot[b] = slerp(scratchA_.rot[b], target.rot[b], w);
            target.hips = lerp(scratchA_.hips, target.hips, w);
        }
        if (l == 0) {
            for (size_t b = 0; b < static_cast<size_t>(kHumanoidBoneCount); ++b)
                if (!def.mask[b]) pose_.rot[b] = Quat{};
            if (!def.mask[static_cast<size_t>(B::Hips)]) pose_.hips = {};
            continue;
        }
        bool additive = def.blending == LayerBlending::Additive;
        for (size_t b = 0; b < static_cast<size_t>(kHumanoidBoneCount); ++b) {
            if (!def.mask[b] || !bones_[b].present) continue;
            pose_.rot[b] =
                additive ? (pose_.rot[b] * slerp(Quat{}, layerPose_.rot[b], layerW)).normalized()
                         : slerp(pose_.rot[b], layerPose_.rot[b], layerW);
        }
        if (def.mask[static_cast<size_t>(B::Hips)]) {
            pose_.hips = additive ? pose_.hips + layerPose_.hips * layerW
                                  : lerp(pose_.hips, layerPose_.hips, layerW);
        }
    }
}

void Animator::evaluateCurves() {
    for (auto& c : curves_)
        c.second = 0;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerDef& def = asset_->layers[l];
        const LayerState& L = layers_[l];
        float layerW = l == 0 ? 1.0f : L.weight;
        if (layerW <= 0) continue;
        float wCur = L.fading ? clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
        const StatePlay* plays[2] = {&L.current, L.fading ? &L.from : nullptr};
        float playW[2] = {wCur, 1 - wCur};
        for (int p = 0; p < 2; ++p) {
            if (!plays[p] || playW[p] <= 0) continue;
            const StateDef& s = def.states[static_cast<size_t>(plays[p]->state)];
            motionWeights(s.motion, weights_);
            for (size_t i = 0; i < weights_.size(); ++i) {
                float w = weights_[i] * playW[p];
                if (w <= 0) continue;
                const Clip& clip = *s.motion.children[i].clip;
                for (const auto& c : clip.curves) {
                    float v = c.track.sample(clip.secondsAt(plays[p]->time));
                    auto it = std::find_if(curves_.begin(), curves_.end(),
                                           [&](const auto& e) { return e.first == c.name; });
                    if (it == curves_.end()) {
                        curves_.emplace_back(c.name, 0.0f);
                        it = curves_.end() - 1;
                    }
                    // Higher layers blend over lower ones by their weight.
                    it->second += (v - (l == 0 ? 0 : it->second)) * w * (l == 0 ? 1 : layerW);
                }
            }
        }
    }
    for (const auto& [name, v] : curves_) {
        int i = asset_->findParameter(name);
        if (i >= 0 && asset_->parameters[static_cast<size_t>(i)].type == AnimParamType::Float)
            params_[static_cast<size_t>(i)].f = v;
    }
}

void Animator::writeBones() {
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        BoneSlot& slot = bones_[static_cast<size_t>(b)];
        if (!slot.present) continue;
        SceneObject* o = slot.object.get();
        if (!o) {
            slot.present = false;
            std::string bone = humanoidBoneName(static_cast<HumanoidBone>(b));
            warnOnce("#bone:" + bone, "Animator on '" + object().name() + "': bone '" + bone +
                                          "' is gone; its animation is skipped");
            continue;
        }
        o->setLocalRotation(slot.restRotation * pose_.rot[static_cast<size_t>(b)]);
        if (b == static_cast<int>(B::Hips)) o->setLocalPosition(slot.restPosition + pose_.hips);
    }
}

void Animator::handleRootMotion() {
    SceneObject& o = object();
    Vec3 s = o.lossyScale();
    deltaPosition_ = o.rotation() * scale(rootLocalDelta_, s);
    deltaRotation_ = Quat::angleAxis(rootYawDelta_, o.up());
    bool handed = false;
    const auto& comps = o.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c == this || !c->isLive() || !(c->type().hooks & kHookRootMotion)) continue;
        handed = true;
        c->onRootMotion();
    }
    if (!handed && applyRootMotion && isLive()) {
        if (deltaPosition_.lengthSquared() > 0) o.setPosition(o.position() + deltaPosition_);
        if (rootYawDelta_ != 0) o.setRotation(deltaRotation_ * o.rotation());
    }
}

void Animator::runIk() {
    // Goals start at the animated pose with no weight; the IK pass sets what it needs.
    for (size_t g = 0; g < kLimbs.size(); ++g) {
        Goal& goal = goals_[g];
        goal = Goal{};
        SceneObject* end = bones_[static_cast<size_t>(kLimbs[g].end)].object.get();
        if (end) {
            goal.position = end->position();
            goal.rotation = end->rotation();
        }
    }
    lookWeight_ = 0;
    bodyPositionSet_ = bodyRotationSet_ = false;
    if (SceneObject* hips = bones_[static_cast<size_t>(B::Hips)].object.get()) {
        bodyPosition_ = hips->position();
        bodyRotation_ = hips->rotation();
    } else {
        bodyPosition_ = object().position();
        bodyRotation_ = object().rotation();
    }

    bool anyPass = false;
    const auto& comps = object().components();
    for (size_t l = 0; l < asset_->layers.size(); ++l) {
        if (!asset_->layers[l].ikPass) continue;
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c == this || !c->isLive() || !(c->type().hooks & kHookIkPass)) continue;
            anyPass = true;
            inIkPass_ = true;
            c->onIkPass(static_cast<int>(l));
            inIkPass_ = false;
            if (!isLive()) return;
        }
    }
    if (!anyPass) return;

    if (SceneObject* hips = bones_[static_cast<size_t>(B::Hips)].object.get()) {
        if (bodyPositionSet_) hips->setPosition(bodyPosition_);
        if (bodyRotationSet_) hips->setRotation(bodyRotation_);
    }
    solveLookAt();
    for (IkGoal g : {IkGoal::LeftFoot, IkGoal::RightFoot, IkGoal::LeftHand, IkGoal::RightHand})
        solveLimb(g);
}

void Animator::solveLimb(IkGoal g) {
    const Goal& goal = goals_[idx(g)];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) return;
    const LimbChain& chain = kLimbs[idx(g)];
    SceneObject* u = bones_[static_cast<size_t>(chain.upper)].object.get();
    SceneObject* m = bones_[static_cast<size_t>(chain.lower)].object.get();
    SceneObject* e = bones_[static_cast<size_t>(chain.end)].object.get();
    if (!u || !m || !e) {
        warnOnce(std::string("#ik:") + goalName(g),
                 "Animator on '" + object().name() + "': the " + goalName(g) +
                     " IK goal needs its three limb bones; skipped");
        return;
    }
    Quat animatedEnd = e->rotation();
    if (goal.positionWeight > 0) {
        Vec3 a = u->position(), b = m->position(), c = e->position();
        Vec3 target = lerpUnclamped(c, goal.position, goal.positionWeight);
        Vec3 bend = projectOnPlane(b - a, c - a);
        if (bend.lengthSquared() < 1e-8f) bend = object().rotation() * chain.bend;
        bend = bend.normalized();
        if (goal.hintWeight > 0) {
            Vec3 toHint = (goal.hint - a).normalized();
            bend = lerpUnclamped(bend, toHint, goal.hintWeight);
        }
        TwoBoneDeltas d = solveTwoBone(a, b, c, target, bend);
        u->setRotation(d.upper * u->rotation());
        m->setRotation(d.lower * m->rotation());
    }
    if (goal.rotationWeight > 0)
        e->setRotation(slerp(animatedEnd, goal.rotation, goal.rotationWeight));
}

void Animator::solveLookAt() {
    if (lookWeight_ <= 0) return;
    SceneObject* head = bones_[static_cast<size_t>(B::Head)].object.get();
    if (!head) {
        warnOnce("#ik:look",
                 "Animator on '" + object().name() + "': look-at needs a Head bone; skipped");
        return;
    }
    const Vec3 rootForward = object().forward();
    const float maxAngle = lookAtMaxAngle(lookClamp_);
    auto turnChain = [&](std::initializer_list<B> chain, float weight) {
        if (weight <= 0) return;
        SceneObject* list[4];
        int n = 0;
        for (B b : chain)
            if (SceneObject* o = bones_[static_cast<size_t>(b)].object.get()) list[n++] = o;
        if (n == 0) return;
        Vec3 want = clampDirection(rootForward, lookAtTarget_ - head->position(), maxAngle);
        Vec3 facing = head->rotation() * headForward_;
        Quat total = slerp(Quat{}, Quat::fromToRotation(facing, want), weight);
        Quat part = slerp(Quat{}, total, 1.0f / static_cast<float>(n));
        for (int i = 0; i < n; ++i)
            list[i]->setRotation(part * list[i]->rotation());
    };
    turnChain({B::Spine, B::Chest, B::UpperChest}, lookWeight_ * lookBody_);
    turnChain({B::Neck, B::Head}, lookWeight_ * lookHead_);
    if (lookWeight_ * lookEyes_ > 0) {
        for (size_t i = 0; i < 2; ++i) {
            SceneObject* eye =
                bones_[static_cast<size_t>(i == 0 ? B::LeftEye : B::RightEye)].object.get();
            if (!eye) continue;
            Vec3 want = clampDirection(rootForward, lookAtTarget_ - eye->position(), maxAngle);
            Quat turn = Quat::fromToRotation(eye->rotation() * eyeForward_[i], want);
            eye->setRotation(slerp(Quat{}, turn, lookWeight_ * lookEyes_) * eye->rotation());
        }
    }
}

void Animator::fireEvents() {
    if (events_.empty()) return;
    // Handlers may play states or set triggers; they never see a half-fired list.
    std::vector<PendingEvent> fired;
    fired.swap(events_);
    auto keep = asset_;  // the events live in the asset
    for (const PendingEvent& p : fired) {
        const AnimEvent& ev = *p.event;
        bool received = false;
        const auto& comps = object().components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->isLive() || !c->type().method(ev.function)) continue;
            received = true;
            engine().types().invoke(*c, ev.function, ev.arg);
        }
        if (!received)
            warnOnce("event:" + ev.function, "Animation event '" + ev.function + "' on '" +
                                                 object().name() + "' has no receiver");
        if (!isLive()) break;
    }
}

}  // namespace grit
