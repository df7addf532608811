/*
 * Turns a contact or trigger entry by an object tagged Bullet into lost player health. Both
 * callbacks funnel into take(), which filters the round, records where and when it was fired at
 * the player, and destroys it. The last round is remembered, so a second callback for it does
 * nothing.
 */
#include "game/combat/player_damage_receiver.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/combat/bullet.h"
#include "game/combat/receiver_lookup.h"
#include "game/player/third_person_controller.h"

namespace game {

void PlayerDamageReceiver::onFirstFrame() {
    player_ = object().getComponent<ThirdPersonController>();
}

void PlayerDamageReceiver::onCollisionEnter(const grit::Collision& c) {
    if (c.otherObject) take(*c.otherObject);
}

void PlayerDamageReceiver::onTriggerEnter(grit::Collider& other) {
    take(other.object());
}

void PlayerDamageReceiver::take(grit::SceneObject& round) {
    if (!round.compareTag("Bullet")) return;
    Bullet* b = round.getComponent<Bullet>();
    const grit::SceneObject* from = b ? b->shooter.get() : nullptr;
    // A round without a Bullet component or a live shooter does no damage and is not destroyed
    // here.
    if (!from || from->isRelatedTo(object())) return;
    // One round may touch the body and a volume below it in the same step: it counts once.
    if (lastRound_.get() == &round) return;
    lastRound_ = &round;
    if (!player_) player_ = object().getComponent<ThirdPersonController>();
    ThirdPersonController* p = player_.get();
    // A dead player loses no more health and counts no hit, but the round is still destroyed
    // below.
    if (p && !p->IsDead) {
        p->Health -= static_cast<float>(b->bulletDamage);
        ++hits_;
        lastFrom_ = from->position();
        lastTime_ = engine().time().time;
        grit::log::debug("Shot by \"" + from->name() + "\": health " +
                         combat_detail::numberText(p->Health));
    }
    b->DestroyBullet();
}

}  // namespace game
