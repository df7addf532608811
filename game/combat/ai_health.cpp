/*
 * Counts bullet contacts down to a single mission win. Trigger and collision contacts both feed
 * bulletHit, which lowers health and, on the first hit that empties it, starts the delayed
 * missionComplete sequence. Separately, onFrame derives the animation flag from health again each
 * frame, so a health change from elsewhere shows too, but only a bullet hit starts the win.
 */
#include "game/combat/ai_health.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "game/ai/ai_movement.h"
#include "game/flow/ui_manager.h"

namespace game {

namespace {
constexpr const char* kDeadLog = "enemy is dead   yahoooo....";
}  // namespace

void AI_Health::onCreated() {
    Instance = this;
}

void AI_Health::onFirstFrame() {
    health = 100;
}

void AI_Health::onTriggerEnter(grit::Collider& other) {
    if (other.object().compareTag("Bullet")) bulletHit();
}

void AI_Health::onCollisionEnter(const grit::Collision& c) {
    if (c.otherObject && c.otherObject->compareTag("Bullet")) bulletHit();
}

void AI_Health::bulletHit() {
    health -= kBulletDamage;
    // From 100 at 25 a hit, the first three hits return here and the fourth, at exactly 0, goes
    // on.
    if (health > 0) return;
    grit::log::info(kDeadLog);
    setDeadFlag(true);
    // Shotgun pellets arrive together: one death, one win.
    if (dying_) return;
    dying_ = true;
    startSequence(missionComplete(), "MissionComplete");
}

grit::Sequence AI_Health::missionComplete() {
    co_await grit::wait::seconds(3);
    grit::log::info("MissionCompleted....");
    UIManager::StartWinOnInstance();
    engine().destroy(object());
}

void AI_Health::onFrame() {
    if (health <= 0) grit::log::info(kDeadLog);
    setDeadFlag(health <= 0);
}

grit::Animator* AI_Health::fleeingAnimator() const {
    // The fleeing character's controller carries the "isDead" flag.
    const AI_Movement* mover = AI_Movement::Instance.get();
    if (!mover) return nullptr;
    if (grit::Animator* a = mover->AI_anim.get()) return a;
    return mover->object().getComponentInChildren<grit::Animator>();
}

void AI_Health::setDeadFlag(bool dead) {
    // A controller without this parameter is left alone, as is a scene where fleeingAnimator finds
    // nothing.
    if (grit::Animator* a = fleeingAnimator(); a && a->hasParameter("isDead"))
        a->setBool("isDead", dead);
}

}  // namespace game
