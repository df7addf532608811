// The agent's life cycle, state machine, operations, audio and animation.
#include "game/ai/vigil_ai.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/ui_manager.h"

namespace game {

using grit::Vec3;
using State = VigilAI::State;

// ---- AnimationManager ----

AnimationManager::AnimationManager(grit::Animator* a) : anim(a) {}

// False also covers an empty reference and an animator that is not ready yet, so it need not mean
// that the state is missing. Layer 0 alone is searched.
bool AnimationManager::CheckAnimExists(const std::string& animName) const {
    grit::Animator* a = anim.get();
    return a && a->isReady() && a->hasState(0, animName);
}

// Cross-fades to a state on layer 0 and remembers its name, so a caller may ask for the same clip
// on each frame without restarting it. An empty name, or the one already remembered, returns at
// once.
void AnimationManager::Play(const std::string& state, float time, bool overplay) {
    if (state.empty() || state == currentState) return;
    grit::Animator* a = anim.get();
    if (!a) return;
    if (!a->isReady() || !a->hasState(0, state)) {
        grit::log::warning("The animation name: " + state +
                           " - doesn't exist and has been ignored. Please re-check your "
                           "animation names.");
        return;
    }
    a->crossFade(state, time, 0);
    // With overplay the name is not remembered, so the next call for the same state fades to it
    // again. A failed request returns earlier and leaves the remembered name as it was.
    currentState = overplay ? std::string() : state;
}

// ---- VigilAI ----

const char* VigilAI::stateName(State s) {
    switch (s) {
        case State::normal:
            return "normal";
        case State::alert:
            return "alert";
        case State::attack:
            return "attack";
        case State::goingToCover:
            return "goingToCover";
        case State::sawAlertTag:
            return "sawAlertTag";
        case State::returningToAlert:
            return "returningToAlert";
        case State::surprised:
            return "surprised";
        case State::distracted:
            return "distracted";
        case State::hit:
            return "hit";
        case State::death:
            return "death";
    }
    // Covers a State cast from a number that none of the cases lists.
    return "undefined";
}

VigilAI::VigilAI() : visionColl(20) {}
VigilAI::~VigilAI() = default;

void VigilAI::onCreated() {
    visionColl.assign(20, {});
    closestPointElapsed = 5;
    // Behaviours created with the agent test the state before their first frame; give them the
    // start state now (the first frame sets it again).
    if (!started_) state = useNormalStateOnAwake ? State::normal : State::alert;
}

// Finds the agent's components, clears its route and takes its present position as start,
// destination and path corner, so it begins with nowhere to go.
void VigilAI::onFirstFrame() {
    // The controller sits on the character or on its model below it.
    anim = object().getComponent<grit::Animator>();
    if (!anim) anim = object().getComponentInChildren<grit::Animator>();
    animManager = AnimationManager(anim.get());
    navmeshAgent = object().getComponent<grit::NavAgent>();
    path.clear();
    cornersQueue.clear();
    startPosition = object().position();
    endDestination = startPosition;
    pathCorner = startPosition;
    waypointIndex = -1;

    if (grit::NavAgent* agent = navmeshAgent.get()) {
        agent->setEnabled(true);
        agent->stoppingDistance = 0;
        // The agent turns itself (RotateTo); the navigation agent only slides it.
        agent->updateRotation = false;
    }
    // Only an agent without a source gets a new one. It does not play on being enabled, since
    // PlayAudio chooses the clip and starts it.
    if (!agentAudio) {
        grit::AudioSource& src = object().addComponent<grit::AudioSource>();
        src.playOnEnable = false;
        src.spatialBlend = 1;
        agentAudio = &src;
    }
    // Voices already present are kept. With no asset named voices_ stays empty, which Death()
    // tests through IsAudioScriptableEmpty before using it.
    if (!voices_ && !audioScriptable.empty())
        voices_ = AudioScriptable::load(engine(), audioScriptable);

    // The slots are filled before the warning, which would otherwise report behaviours that sit on
    // the character but are not referenced.
    fillEmptyBehaviourSlots();
    if (warnEmptyBehavioursOnStart) warnEmptyBehaviours();
    vision.CheckHostileAndAlertItemEqual(false);
    validateWaypoints();
    // Raised before the last SetState, because the rule that death is final holds only once
    // started_ is true. An agent already in the death state therefore stays in it instead of being
    // put back to normal or alert.
    started_ = true;
    SetState(useNormalStateOnAwake ? State::normal : State::alert);
}

void VigilAI::fillEmptyBehaviourSlots() {
    // Behaviours sitting on the character fill the references left empty, so a template need
    // not name each one (a scene reference to a component picks the object's first of a type).
    std::vector<AIStateBehaviour*> found;
    object().getComponents(found);
    for (AIStateBehaviour* b : found) {
        // Points at the reference member itself, so one assignment after the switch can fill
        // whichever slot was chosen.
        grit::Ref<AIStateBehaviour>* slot = nullptr;
        switch (b->slot()) {
            case AIStateBehaviour::Slot::Normal:
                slot = &normalStateBehaviour;
                break;
            case AIStateBehaviour::Slot::Alert:
                slot = &alertStateBehaviour;
                break;
            case AIStateBehaviour::Slot::Attack:
                slot = &attackStateBehaviour;
                break;
            case AIStateBehaviour::Slot::CoverShooter:
                slot = &coverShooterBehaviour;
                break;
            case AIStateBehaviour::Slot::GoingToCover:
                slot = &goingToCoverBehaviour;
                break;
            case AIStateBehaviour::Slot::Surprised:
                slot = &surprisedStateBehaviour;
                break;
            case AIStateBehaviour::Slot::Distracted:
                slot = &distractedStateBehaviour;
                break;
            case AIStateBehaviour::Slot::Hit:
                slot = &hitStateBehaviour;
                break;
            default:
                break;
        }
        // A reference that is already set wins, and of two behaviours for the same slot the first
        // one found stays. A slot kind without a case leaves the pointer null and is skipped.
        if (slot && !*slot) *slot = b;
    }
}

// Reports an empty slot where the settings would use it; the hit slot is checked regardless. In
// cover shooter mode the two cover slots are checked in place of the attack slot. Nothing is
// changed here: with a slot empty, switchToBehaviour simply keeps the previous behaviour on.
void VigilAI::warnEmptyBehaviours() {
    const std::string name = object().name() + ".";
    if (useNormalStateOnAwake && !normalStateBehaviour)
        grit::log::info("Normal State Behaviour is empty in game object: " + name);
    if (useAlertStateOnAwake && !alertStateBehaviour)
        grit::log::info("Alert State Behaviour is empty in game object: " + name);
    if (canDistract && !distractedStateBehaviour)
        grit::log::info("Distracted State Behaviour is empty in game object: " + name);
    if (useSurprisedState && !surprisedStateBehaviour)
        grit::log::info("Surprised State Behaviour is empty in game object: " + name);
    if (coverShooterMode) {
        if (!coverShooterBehaviour)
            grit::log::info("Cover Shooter Behaviour is empty in game object: " + name);
        if (!goingToCoverBehaviour)
            grit::log::info("Going To Cover Behaviour is empty in game object: " + name);
    } else if (!attackStateBehaviour) {
        grit::log::info("Attack State Behaviour is empty in game object: " + name);
    }
    if (!hitStateBehaviour) grit::log::info("Hit State Behaviour is empty in game object: " + name);
}

// The order within a frame is the eye, the root motion correction, the behaviour for the current
// state, then sight and surroundings. If those last checks change the state, this switch acts on
// it in the next frame.
void VigilAI::onFrame() {
    // Taken anew on each frame, so a head that is assigned or lost later is followed. Without one,
    // the object itself is the eye.
    visionT = vision.head ? vision.head.get() : &object();
    if (useRootMotion) rootMotionCorrection();
    if (state != State::death) switchToBehaviour(behaviourForState());
    VisionCheck();
    SurroundingsCheck();
    // An order from MoveToLocation does not outlive the normal and alert states: an agent hit on
    // its way has lost the flag by the time it calms down.
    if (state != State::normal && state != State::alert) movedToLocation = false;
}

// Maps the state to the behaviour that handles it. Null means there is none, which
// switchToBehaviour takes as leaving things as they are.
AIStateBehaviour* VigilAI::behaviourForState() const {
    switch (state) {
        case State::normal:
            return normalStateBehaviour.get();
        case State::alert:
            return alertStateBehaviour.get();
        // Returning to alert shares the attack behaviour, so going from one of these states to the
        // other switches nothing off or on.
        case State::attack:
        case State::returningToAlert:
            return coverShooterMode ? coverShooterBehaviour.get() : attackStateBehaviour.get();
        case State::goingToCover:
            return goingToCoverBehaviour.get();
        case State::sawAlertTag: {
            // The behaviour belongs to the tag entry that was seen, so it is looked up by name. A
            // negative index means no entry has that name, and it must not reach the cast to
            // size_t, where it would become a huge index.
            int i = vision.GetAlertTagIndex(sawAlertTagName);
            return i >= 0 ? vision.alertTags[static_cast<size_t>(i)].behaviourScript.get()
                          : nullptr;
        }
        case State::surprised:
            return surprisedStateBehaviour.get();
        case State::distracted:
            return distractedStateBehaviour.get();
        case State::hit:
            return hitStateBehaviour.get();
        case State::death:
            return nullptr;
    }
    return nullptr;
}

// Turns the other behaviours off and the wanted one on. A null or unchanged behaviour returns
// early, so onFrame can call this on each frame without switching anything, and an empty slot
// keeps the previous behaviour running.
void VigilAI::switchToBehaviour(AIStateBehaviour* b) {
    if (!b || b == lastEnabledBehaviour.get()) return;
    // The alert tags' behaviours are not in the list of slots below, so they need their own
    // switch-off.
    vision.DisableAllAlertBehaviours();
    grit::Ref<AIStateBehaviour>* refs[] = {&normalStateBehaviour,    &alertStateBehaviour,
                                           &attackStateBehaviour,    &coverShooterBehaviour,
                                           &goingToCoverBehaviour,   &distractedStateBehaviour,
                                           &surprisedStateBehaviour, &hitStateBehaviour};
    // Off first, then on: two references to one component leave it on, and the one switched on
    // never sees a sibling's switch-off after its own switch-on.
    for (auto* r : refs)
        if (AIStateBehaviour* x = r->get(); x && x != b) x->setEnabled(false);
    for (auto* r : refs)
        if (AIStateBehaviour* x = r->get(); x && x == b) x->setEnabled(true);
    // A tag's behaviour need not sit in one of the eight slots, and the loop above would then miss
    // it.
    if (state == State::sawAlertTag) b->setEnabled(true);
    lastEnabledBehaviour = b;
}

// Appends the change to a history capped at kHistoryLength, where the oldest entry goes first;
// debugView hands that history out. The entry is kept whatever the log level, while the text is
// built only when debug logging is wanted.
void VigilAI::recordStateChange(State from, State to) {
    StateChange c;
    c.time = engine().time().time;
    c.frame = engine().time().frameCount;
    c.from = from;
    c.to = to;
    history_.push_back(c);
    while (history_.size() > kHistoryLength)
        history_.pop_front();
    if (!grit::log::wanted(grit::LogLevel::Debug)) return;  // a battle changes states every frame
    grit::log::debug("Agent " + object().name() + ": " + stateName(from) + " -> " + stateName(to) +
                     " at " + std::to_string(c.time) + " s (frame " + std::to_string(c.frame) +
                     ")");
}

// Checks and stores a new state, and records it if it differs from the old one. Behaviours are not
// touched here; onFrame switches them from the stored state, so several changes between two frames
// enable only the last one's behaviour.
void VigilAI::SetState(State s) {
    const int v = static_cast<int>(s);
    // SetStateNumber casts a plain integer, so a value such as -1 or 10 can arrive here and is
    // refused before it is stored.
    if (v < 0 || v > 9) {
        grit::log::info("Trying to set state to a value that is not defined.");
        return;
    }
    // Death is final; nothing leaves it.
    if (state == State::death && s != State::death && started_) return;
    // Setting the state the agent already has leaves no entry, so repeated calls do not push real
    // changes out of the history.
    if (s != state && started_) recordStateChange(state, s);
    state = s;
}

// The integer form, which reflect registers under the name "SetState". The range check is left to
// SetState.
void VigilAI::SetStateNumber(int s) {
    SetState(static_cast<State>(s));
}

// Knows the words "normal" and "alert". Another word still enables the agent and raises
// changedState, but leaves the state alone.
void VigilAI::ChangeState(std::string s) {
    // Death is final: a corpse asked to look round (an alert call, a script) stays down.
    if (state == State::death) {
        grit::log::info("ChangeState() is ignored: " + object().name() + " is dead.");
        return;
    }
    // Unlike Hit, Attack and Death, which a disabled agent ignores, this call wakes the agent up
    // first.
    setEnabled(true);
    if (grit::NavAgent* agent = navmeshAgent.get()) agent->setEnabled(true);
    changedState = true;
    if (s == "normal") {
        SetState(State::normal);
    } else if (s == "alert") {
        SetState(State::alert);
    }
}

// Keeps who struck and raises hitRegistered before entering the hit state. A further hit during
// that state raises the flag again, although the state does not change and the history gets no
// entry.
void VigilAI::Hit(grit::Ref<grit::SceneObject> enemy) {
    if (state == State::death || !enabled()) return;
    hitEnemy = enemy;
    hitRegistered = true;
    SetState(State::hit);
}

// Takes effect once, since the death state set here makes a second call return at the first line.
// The mission check comes first, while the agent is not yet marked dead.
void VigilAI::Death() {
    if (state == State::death || !enabled()) return;
    deathMissionCheck();
    SetState(State::death);
    isDead = true;
    lastEnabledBehaviour = nullptr;
    enemyToAttack = nullptr;
    // The navigation agent slides the character, so it is switched off to keep the body where it
    // fell.
    if (grit::NavAgent* agent = navmeshAgent.get()) agent->setEnabled(false);
    DisableAllBehaviours();
    vision.DisableAllAlertBehaviours();
    animManager.Play(deathAnim, deathAnimT, false);
    // The emptiness test also guards the use of voices_ on the next line, so it has to stay in
    // front of it.
    if (!IsAudioScriptableEmpty() && playDeathAudio)
        PlayAudio(voices_->GetAudio(AudioScriptable::AudioType::Death, engine().random()));
    // Comes last, after the death clip and voice have been started. With the flag off the
    // component stays enabled: onFrame goes on with its checks but picks no behaviour.
    if (disableVigilOnDeath) setEnabled(false);
}

// Starts the win if the destroyed count equals the level's target at this death. The count is only
// read here, so a kill must be counted before Death() to matter: with 5 targets, a count of 4
// returns and a count of 5 goes on.
void VigilAI::deathMissionCheck() {
    // The wave scene and test scenes have no level list: nothing to win there.
    GamePlayHandler* handler = GamePlayHandler::Instance.get();
    if (!handler) return;
    const LevelInfo* level = handler->currentLevel();
    if (!level || handler->countDestroies != level->missionTargets) return;
    UIManager* ui = UIManager::Instance.get();
    // Read before StartWinOnInstance, because afterwards a first start could not be told from a
    // repeat. Only the log line depends on it.
    const bool first = ui && !ui->winStarted();
    if (UIManager::StartWinOnInstance() && first) grit::log::info("Show win panel");
}

// Needs a target in enemyToAttack beforehand; without one, neither the flag nor the state changes.
void VigilAI::Attack() {
    if (state == State::death || !enabled()) return;
    if (!enemyToAttack) {
        grit::log::info("Attack() can't be called when the AI doesn't have a target.");
        return;
    }
    isAttacking = true;
    // An agent in the hit state gets the isAttacking flag but keeps its state, so the hit reaction
    // is not cut short.
    if (state != State::hit) SetState(State::attack);
}

// Clears the flag alone; the agent stays in whatever state it is in.
void VigilAI::StopAttack() {
    isAttacking = false;
}

void VigilAI::MoveToLocation(Vec3 p) {
    if (state != State::normal && state != State::alert) {
        grit::log::info("MoveToLocation() only works when the AI is in normal and alert states.");
        return;
    }
    endDestination = ValidateYPoint(p);
    // Marks the destination as an ordered one. IgnoreMoveToLocation clears the mark, and so does
    // onFrame once the agent is in a state other than normal or alert.
    movedToLocation = true;
}

void VigilAI::IgnoreMoveToLocation() {
    movedToLocation = false;
}

void VigilAI::StayIdle() {
    if (state != State::normal && state != State::alert && state != State::distracted) {
        grit::log::info(
            "StayIdle() only works when the AI is in normal, alert and distracted states.");
        return;
    }
    stayIdle = true;
}

// False means either that the agent is not idle or that its state does not allow the question; a
// caller who must tell these apart has to test the state.
bool VigilAI::IsIdle() {
    if (state != State::normal && state != State::alert && state != State::distracted) {
        grit::log::info(
            "IsIdle() only works when the AI is in normal, alert and distracted states. Will "
            "return false.");
        return false;
    }
    return isIdle;
}

// Covers the eight slots but not the alert tags' behaviours, for which Death() makes a separate
// call. Forgetting the last behaviour matters: otherwise switchToBehaviour would take the same one
// as already on and never enable it again.
void VigilAI::DisableAllBehaviours() {
    grit::Ref<AIStateBehaviour>* refs[] = {&normalStateBehaviour,    &alertStateBehaviour,
                                           &attackStateBehaviour,    &coverShooterBehaviour,
                                           &goingToCoverBehaviour,   &distractedStateBehaviour,
                                           &surprisedStateBehaviour, &hitStateBehaviour};
    for (auto* r : refs)
        if (AIStateBehaviour* b = r->get()) b->setEnabled(false);
    lastEnabledBehaviour = nullptr;
}

// A true answer also writes a log line, so an agent without voices logs on each call.
bool VigilAI::IsAudioScriptableEmpty() {
    if (voices_) return false;
    grit::log::info(
        "A behaviour checked for an audio scriptable to play an audio but the property was empty.");
    return true;
}

// True means the clip is sounding or has been told to play; false means an empty clip or no
// source. The agent has one source, so a new clip cuts off the one before it.
bool VigilAI::PlayAudio(const grit::AudioClipRef& c) {
    grit::AudioSource* src = agentAudio.get();
    if (c.empty() || !src) return false;
    // Path and clip must both match. A clip still sounding is left alone, so repeated calls do not
    // restart it, while one that has finished is played again.
    if (src->clip.path == c.path && src->clip.clip == c.clip && src->isPlaying()) return true;
    src->stop();
    src->clip = c;
    src->play();
    return true;
}

void VigilAI::StopAudio() {
    if (grit::AudioSource* src = agentAudio.get()) src->stop();
}

// Only navigation is restored here. The behaviour comes back with the next onFrame, because
// onDisabled cleared lastEnabledBehaviour and the switch no longer sees a repeat.
void VigilAI::onEnabled() {
    if (grit::NavAgent* agent = navmeshAgent.get()) agent->setEnabled(true);
}

void VigilAI::onDisabled() {
    // Siblings may already be torn down when the object goes; Refs read empty then.
    DisableAllBehaviours();
}

// isDead is tested beside the state because it is a reflected field and can be set without Death()
// having run. An agent with no navigation agent can still be called, but one whose navigation
// agent is not live cannot.
bool VigilAI::canBeCalled() const {
    if (state == State::death || isDead || !isLive()) return false;
    const grit::NavAgent* agent = navmeshAgent.get();
    return !agent || agent->isLive();
}

// Fills out with a snapshot and leaves the agent unchanged. The old path and history are replaced,
// so the same DebugView can be used again.
void VigilAI::debugView(DebugView& out) const {
    out.state = state;
    // onFrame sets visionT, so before that the object itself gives the direction. The eye's
    // position does not come from the head: it is the object's position plus centerPosition.
    const grit::SceneObject& e = visionT ? *visionT.get() : object();
    out.eye = object().position() + centerPosition;
    out.forward = e.forward();
    const VisionCone cone = currentCone();
    out.coneAngle = cone.coneAngle;
    out.sightRange = cone.sightRange;
    out.path.clear();
    // The path begins at the agent's own position, so without a stored path it holds that single
    // point and is not empty.
    out.path.push_back(object().position());
    if (!lastPath_.empty()) out.path.insert(out.path.end(), lastPath_.begin(), lastPath_.end());
    out.destination = endDestination;
    out.hasTarget = static_cast<bool>(enemyToAttack);
    // Without a target this is the zero vector, which is also a valid place, so hasTarget has to
    // be read first.
    out.target = enemyToAttack ? enemyToAttack->position() : Vec3{};
    out.history.assign(history_.begin(), history_.end());
}

// Lists the agent's settings and, of its running data, isDead; the state, the route and the
// current target are left out.
void VigilAI::reflect(grit::TypeBuilder<VigilAI>& t) {
    t.field("useRootMotion", &VigilAI::useRootMotion)
        .field("centerPosition", &VigilAI::centerPosition)
        .field("showCenterPosition", &VigilAI::showCenterPosition)
        .field("audioScriptable", &VigilAI::audioScriptable)
        .field("waypoints", &VigilAI::waypoints)
        .field("vision", &VigilAI::vision)
        .field("checkEnemyContact", &VigilAI::checkEnemyContact)
        .field("enemyContactRadius", &VigilAI::enemyContactRadius)
        .field("showEnemyContactRadius", &VigilAI::showEnemyContactRadius)
        .field("useNormalStateOnAwake", &VigilAI::useNormalStateOnAwake)
        .field("normalStateBehaviour", &VigilAI::normalStateBehaviour)
        .field("useAlertStateOnAwake", &VigilAI::useAlertStateOnAwake)
        .field("alertStateBehaviour", &VigilAI::alertStateBehaviour)
        .field("attackStateBehaviour", &VigilAI::attackStateBehaviour)
        .field("coverShooterMode", &VigilAI::coverShooterMode)
        .field("coverShooterBehaviour", &VigilAI::coverShooterBehaviour)
        .field("goingToCoverBehaviour", &VigilAI::goingToCoverBehaviour)
        .field("useSurprisedState", &VigilAI::useSurprisedState)
        .field("surprisedStateBehaviour", &VigilAI::surprisedStateBehaviour)
        .field("canDistract", &VigilAI::canDistract)
        .field("distractedStateBehaviour", &VigilAI::distractedStateBehaviour)
        .field("priorityLevel", &VigilAI::priorityLevel)
        .field("playDistractedAudios", &VigilAI::playDistractedAudios)
        .field("hitStateBehaviour", &VigilAI::hitStateBehaviour)
        .field("deathAnim", &VigilAI::deathAnim)
        .field("deathAnimT", &VigilAI::deathAnimT)
        .field("playDeathAudio", &VigilAI::playDeathAudio)
        .field("disableVigilOnDeath", &VigilAI::disableVigilOnDeath)
        .field("warnEmptyBehavioursOnStart", &VigilAI::warnEmptyBehavioursOnStart)
        .field("isDead", &VigilAI::isDead)
        .method("SetState", &VigilAI::SetStateNumber)
        .method("ChangeState", &VigilAI::ChangeState)
        .method("Hit", &VigilAI::Hit)
        .method("Death", &VigilAI::Death)
        .method("Attack", &VigilAI::Attack)
        .method("StopAttack", &VigilAI::StopAttack)
        .method("IgnoreMoveToLocation", &VigilAI::IgnoreMoveToLocation)
        .method("StayIdle", &VigilAI::StayIdle)
        .method("DisableAllBehaviours", &VigilAI::DisableAllBehaviours)
        .method("StopAudio", &VigilAI::StopAudio)
        .method("TurnToAttackState", &VigilAI::TurnToAttackState);
}

// Reached through the agent's own "vision" field. An empty head is allowed, since onFrame then
// falls back to the agent's object.
void Vision::reflect(grit::StructFields<Vision>& s) {
    s.field("layersToDetect", &Vision::layersToDetect)
        .field("hostileAndAlertLayers", &Vision::hostileAndAlertLayers)
        .field("hostileTags", &Vision::hostileTags)
        .field("alertTags", &Vision::alertTags)
        .field("visionDuringNormalState", &Vision::visionDuringNormalState)
        .field("visionDuringAlertState", &Vision::visionDuringAlertState)
        .field("visionDuringAttackState", &Vision::visionDuringAttackState)
        .field("sightLevel", &Vision::sightLevel)
        .field("maxSightLevel", &Vision::maxSightLevel)
        .field("head", &Vision::head)
        .field("pulseRate", &Vision::pulseRate)
        .field("showNormalVision", &Vision::showNormalVision)
        .field("showAlertVision", &Vision::showAlertVision)
        .field("showAttackVision", &Vision::showAttackVision)
        .field("showMaxSightLevel", &Vision::showMaxSightLevel);
}

// The agent has a field called "waypoints" of this type, so the name occurs at two levels, once
// for the whole group and once for the member inside it.
void Waypoints::reflect(grit::StructFields<Waypoints>& s) {
    s.field("waypoints", &Waypoints::waypoints)
        .field("waypointsRotation", &Waypoints::waypointsRotation)
        .field("timeBeforeTurning", &Waypoints::timeBeforeTurning)
        .field("turnSpeed", &Waypoints::turnSpeed)
        .field("loop", &Waypoints::loop)
        .field("pingPong", &Waypoints::pingPong)
        .field("randomize", &Waypoints::randomize)
        .field("randomizeRadius", &Waypoints::randomizeRadius)
        .field("showRandomizeRadius", &Waypoints::showRandomizeRadius)
        .field("inParentSpace", &Waypoints::inParentSpace)
        .field("rightTurnAnimNormal", &Waypoints::rightTurnAnimNormal)
        .field("leftTurnAnimNormal", &Waypoints::leftTurnAnimNormal)
        .field("rightTurnAnimAlert", &Waypoints::rightTurnAnimAlert)
        .field("leftTurnAnimAlert", &Waypoints::leftTurnAnimAlert)
        .field("turningAnimT", &Waypoints::turningAnimT)
        .field("useMovementTurning", &Waypoints::useMovementTurning)
        .field("movementTurningSensitivity", &Waypoints::movementTurningSensitivity);
}

}  // namespace game
