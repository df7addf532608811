// The animator's state machine: playing and cross-fading states, time through them, transitions
// and their conditions, clip events collected on the way and fired after the pose is set.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/sibling_calls.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace grit {

namespace {

// Normalised times start at 0 and stay small enough to count loops exactly.
float sanitizeTime(float t) {
    // The finite test comes first because clamping would let NaN through. NaN and both infinities
    // become 0, -0.5 becomes 0, and 2.25 stays as it is.
    return std::isfinite(t) ? std::clamp(t, 0.0f, 1e6f) : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- states

int Animator::resolveLayer(std::string_view state, int layer, int& stateIndex, const char* op) {
    // Set before any early return, so a failed lookup leaves the caller with -1 for the state as
    // well as the layer.
    stateIndex = -1;
    if (!ensureReady()) return -1;
    // Only a layer past the end is reported here. A negative layer is a request to search them
    // all.
    if (layer >= static_cast<int>(asset_->layers.size())) {
        warnOnce("#layer:" + std::to_string(layer),
                 "Animator on '" + object().name() + "': no layer " + std::to_string(layer));
        return -1;
    }
    // With three layers, layer -1 tries 0, 1 and 2 and the first layer holding the state wins;
    // layer 1 tries only itself and breaks out.
    for (int l = layer < 0 ? 0 : layer; l < static_cast<int>(asset_->layers.size()); ++l) {
        stateIndex = asset_->layers[static_cast<size_t>(l)].findState(state);
        if (stateIndex >= 0) return l;
        if (layer >= 0) break;
    }
    // The key holds only the state's name, so a failed play after a failed cross-fade to the same
    // name stays silent.
    warnOnce("state:" + std::string(state), "Animator on '" + object().name() + "': " + op +
                                                " to unknown state '" + std::string(state) + "'");
    return -1;
}

void Animator::crossFade(std::string_view state, float seconds, int layer, float normalizedOffset) {
    int s;
    int l = resolveLayer(state, layer, s, "cross-fade");
    if (l < 0) return;
    LayerState& L = layers_[static_cast<size_t>(l)];
    // Written as a negation so that NaN also ends up as a plain cut. Fades therefore start with a
    // positive duration, which the divisions by fadeDuration rely on. The resolved layer is passed
    // on, not the requested one, which may be negative.
    if (!(seconds > 0)) {
        play(state, normalizedOffset, l);
        return;
    }
    normalizedOffset = sanitizeTime(normalizedOffset);
    // Copied before current is overwritten. If a fade was already running, its older source is
    // dropped and the new fade starts from that fade's target.
    L.from = L.current;
    // Both times start at the offset, so the next step covers only the time after it and events
    // before the offset do not fire.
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
    // As in a cross-fade, both times are equal, so jumping into the middle of a state fires
    // nothing it skipped.
    L.current = {s, normalizedTime, normalizedTime};
    L.fading = false;
}

// A quiet query: an unknown state or a layer out of range gives false without a warning, unlike
// play and crossFade.
bool Animator::hasState(int layer, std::string_view state) {
    if (!ensureReady() || layer < 0 || layer >= static_cast<int>(asset_->layers.size()))
        return false;
    return asset_->layers[static_cast<size_t>(layer)].findState(state) >= 0;
}

AnimatorStateInfo Animator::currentState(int layer) {
    AnimatorStateInfo info;
    // The caller gets a default info here and has to look at valid, which is set only further
    // down.
    if (!ensureReady() || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const LayerDef& def = asset_->layers[static_cast<size_t>(layer)];
    const LayerState& L = layers_[static_cast<size_t>(layer)];
    const StateDef& s = def.states[static_cast<size_t>(L.current.state)];
    info.valid = true;
    info.name = s.name;
    // During a fade the main fields describe the state being entered; the one being left shows up
    // only as previousName. The time is not wrapped, so 2.5 means halfway through the third loop.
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
    // A non-finite weight leaves the old one in place; 1.5 is stored as 1.
    if (std::isfinite(weight)) layers_[static_cast<size_t>(layer)].weight = clamp01(weight);
}

float Animator::stateSpeed(const StateDef& s) const {
    float v = s.speed;
    if (s.speedParameter >= 0) v *= params_[static_cast<size_t>(s.speedParameter)].f;
    // State time never runs backwards: a speed of 1.5 with a parameter of -1 gives 0, not -1.5.
    // Event collection and exit times rely on time that only grows.
    return std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
}

float Animator::stateLength(const StateDef& s) const {
    // Uses its own scratch buffer, so the weights held in weights_ by event collection and root
    // motion are left alone.
    std::vector<float>& w = lengthWeights_;
    motionWeights(s.motion, w);
    float len = 0;
    // The length follows the blend: weights of 0.25 and 0.75 on clips of 1.0 s and 0.6 s give 0.25
    // + 0.45 = 0.7 s.
    for (size_t i = 0; i < w.size(); ++i)
        len += w[i] * s.motion.children[i].clip->length;
    // The floor keeps the division in advancePlay away from zero.
    return std::max(len, 1e-3f);
}

void Animator::advancePlay(const LayerDef& def, StatePlay& play, float dt) const {
    const StateDef& s = def.states[static_cast<size_t>(play.state)];
    // The old time is kept because events, exit times and root motion all work on the span from
    // prevTime to time.
    play.prevTime = play.time;
    // Turns seconds into loops: 0.1 s at speed 2 in a state of 0.5 s adds 0.4. The result is not
    // wrapped or stopped at 1, even for a state that does not loop.
    play.time += dt * stateSpeed(s) / stateLength(s);
}

void Animator::collectEvents(const StateDef& s, const StatePlay& play) {
    float from = play.prevTime, to = play.time;
    // Nothing fires when time stood still, as with a speed of 0.
    if (!(to > from)) return;
    // The clip with the largest blend weight speaks for a blend tree (no double footsteps).
    motionWeights(s.motion, weights_);
    // On equal weights the earlier child wins, since max_element returns the first maximum.
    size_t heaviest =
        static_cast<size_t>(std::max_element(weights_.begin(), weights_.end()) - weights_.begin());
    const std::vector<AnimEvent>* lists[2] = {&s.motion.children[heaviest].clip->events, &s.events};
    const bool loop = s.motion.loop;
    // One firing per pass through the event's time, however long the frame (capped at 64
    // loops a frame, for clips far shorter than a frame).
    const double lo = from, hi = to;
    // For a span of 0.9 to 2.1 the passes 0, 1 and 2 are tried. An event at 0 fires at 1.0 and
    // 2.0, while one at 0.5 fires only at 1.5.
    const long long first = static_cast<long long>(std::floor(lo));
    const long long last = std::min(static_cast<long long>(std::floor(hi)), first + 64);
    for (const auto* list : lists) {
        for (const AnimEvent& e : *list) {
            if (!loop) {
                // The start counts and the end does not, so neighbouring frames never fire an
                // event twice. An event at 1 is passed over by 0.95 to 1.0 and fires in the next
                // frame, since time runs on past 1.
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
    // All conditions must hold; an empty list holds at once.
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
                // Equality works on the integer value with the threshold rounded, so a threshold
                // of 2.6 matches 3.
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
    // Here the total time counts, so an exit time of 2.5 in a looping state waits two and a half
    // loops, and once reached it stays reached.
    if (!s.motion.loop || t.exitTime >= 1) return play.time >= t.exitTime;
    // Looping: the exit time comes round once per loop.
    const double from = play.prevTime, to = play.time;
    // A step of a whole loop or more passes every point of the loop, so no search is needed.
    if (to - from >= 1) return true;
    // With an exit time of 0.75, a step from 1.7 to 1.8 contains 1.75 and passes. Only the step
    // that crosses the point passes; if the conditions fail then, the transition waits for the
    // next loop.
    for (double k = std::floor(from); k <= std::floor(to); k += 1) {
        double e = k + t.exitTime;
        if (e >= from && e < to) return true;
    }
    return false;
}

void Animator::startTransition(LayerState& L, const TransitionDef& t) {
    // Only the triggers this transition asked for are cleared. Parameters are shared between
    // layers, so a trigger used by a lower layer is already gone when a higher one is checked in
    // the same pass.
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
    // Must come after the copy into from, or the fade would blend the new state with itself.
    L.current = {t.target, t.offset, t.offset};
}

void Animator::accumulateRoot(const StateDef& s, const StatePlay& play, float weight) {
    if (weight <= 0) return;
    motionWeights(s.motion, weights_);
    for (size_t i = 0; i < weights_.size(); ++i) {
        // Each clip counts by its share of the blend times the state's share of the fade: 0.5 of a
        // blend in a state at 0.25 adds an eighth of its motion.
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
    // Time moves first, then events and root motion are gathered over that step, and transitions
    // come last. The state being left thus still delivers this step, and the new one starts to
    // advance in the next pass.
    advancePlay(def, L.current, dt);
    if (L.fading) {
        advancePlay(def, L.from, dt);
        L.fadeElapsed += dt;
        // On the step that completes the fade the old state adds no more events or root motion,
        // and the current one gets full weight.
        if (L.fadeElapsed >= L.fadeDuration) L.fading = false;
    }
    const StateDef& cur = def.states[static_cast<size_t>(L.current.state)];
    collectEvents(cur, L.current);
    // At 0.05 s into a fade of 0.2 s the new state weighs 0.25 and the old one the remaining 0.75.
    float wCur = L.fading ? clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
    if (L.fading) collectEvents(def.states[static_cast<size_t>(L.from.state)], L.from);
    // Only the first layer moves the root; motion in clips on higher layers is not added.
    if (l == 0) {
        accumulateRoot(cur, L.current, wCur);
        if (L.fading)
            accumulateRoot(def.states[static_cast<size_t>(L.from.state)], L.from, 1 - wCur);
    }

    // Any-state transitions may cut into a fade; a state's own ones wait for it to finish.
    for (const auto& t : def.anyState) {
        // Without this skip, a condition that stays true would restart its own target on every
        // pass.
        if (t.target == L.current.state && !t.canTransitionToSelf) continue;
        if (conditionsHold(t)) {
            startTransition(L, t);
            return;
        }
    }
    if (L.fading) return;
    // List order is priority: the first transition that passes is taken, and a layer starts at
    // most one per pass.
    for (const auto& t : cur.transitions) {
        if (exitReached(t, cur, L.current) && conditionsHold(t)) {
            startTransition(L, t);
            return;
        }
    }
}

void Animator::fireEvents() {
    if (events_.empty()) return;
    // Handlers may play states or set triggers; they never see a half-fired list.
    std::vector<PendingEvent> fired;
    fired.swap(events_);
    // A handler may call setController, which would otherwise release the asset the remaining
    // events point into.
    auto keep = asset_;  // the events live in the asset
    for (const PendingEvent& p : fired) {
        const AnimEvent& ev = *p.event;
        const bool received = anim_detail::callSiblings(
            *this, true, [&](Component& c) { return c.type().method(ev.function) != nullptr; },
            [&](Component& c) {
                engine().types().invoke(c, ev.function, ev.arg);
                return true;
            });
        if (!received)
            warnOnce("event:" + ev.function, "Animation event '" + ev.function + "' on '" +
                                                 object().name() + "' has no receiver");
        // A handler may have disabled this animator; the rest of its events are then dropped.
        if (!isLive()) break;
    }
}

}  // namespace grit
