/*
 * Passes hits on to the melee agent in aiSystem and clears the enemy away once it is reported
 * dead. Bullet contacts go through bulletHit and vehicles straight to hurt, which can also widen
 * the agent's detection; TakeGenericDamage does the same damage call without the widening. Nothing
 * here tests health or calls Died, so the death report has to come from outside. From then on
 * dying_ keeps the removal countdown single.
 */
#include "game/combat/damageable_ai.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/services/map_marker.h"
#include "engine/services/melee_agent.h"
#include "game/combat/bullet.h"
#include "game/flow/game_manager.h"

namespace game {

void DamageableAI::reflect(grit::TypeBuilder<DamageableAI>& t) {
    t.field("aiSystem", &DamageableAI::aiSystem)
        .field("damageColliders", &DamageableAI::damageColliders)
        .field("pissedOffWhenShot", &DamageableAI::pissedOffWhenShot)
        .field("onVehicleCollision", &DamageableAI::onVehicleCollision)
        .field("switchOffWhenRemoved", &DamageableAI::switchOffWhenRemoved)
        .method("TakeGenericDamage", &DamageableAI::TakeGenericDamage)
        .method("Died", &DamageableAI::Died)
        .method("carcollision", &DamageableAI::carcollision);
}

void DamageableAI::onFirstFrame() {
    startSequence(armColliders(), "ArmColliders");
}

grit::Sequence DamageableAI::armColliders() {
    co_await grit::wait::seconds(0.5);
    for (const auto& ref : damageColliders) {
        grit::Collider* c = ref.get();
        // An entry whose collider is unset or gone is passed over, and the rest are still armed.
        if (!c) continue;
        c->setEnabled(true);
        c->setTrigger(false);
    }
}

void DamageableAI::onDisabled() {
    // Switching the object off ends the removal countdown; a reused enemy may die again.
    if (!object().activeInHierarchy()) dying_ = false;
}

void DamageableAI::onTriggerEnter(grit::Collider& other) {
    if (other.object().compareTag("Bullet"))
        bulletHit(other.object(), "Bullet hit OnTriggerMethod");
}

void DamageableAI::onCollisionEnter(const grit::Collision& c) {
    grit::SceneObject* other = c.otherObject;
    if (!other) return;
    if (other->compareTag("Bullet")) {
        bulletHit(*other, "Bullet hit OnCollisionMethod");
    } else if (other->compareTag("Vehicle")) {
        // Without an agent the bound calls and the log are skipped along with the damage.
        if (!aiSystem) return;
        hurt(kVehicleDamage);
        grit::runBoundCalls(engine(), onVehicleCollision, object().path());
        grit::log::info("Vehicle hit OnCollisionMethod" + object().name() + " Hit for " +
                        std::to_string(kVehicleDamage) + " damage");
    }
}

void DamageableAI::onCollisionStay(const grit::Collision& c) {
    if (c.otherObject && c.otherObject->compareTag("Bullet"))
        bulletHit(*c.otherObject, "Bullet hit OnCollisionStay");
}

void DamageableAI::bulletHit(grit::SceneObject& projectile, const char* message) {
    Bullet* bullet = projectile.getComponent<Bullet>();
    // Returns before DestroyBullet, so a round that could do no damage is not used up here.
    if (!bullet || !aiSystem) return;
    // Read before DestroyBullet gives the projectile up; the log below needs the number too.
    const int n = bullet->bulletDamage;
    hurt(n);
    bullet->DestroyBullet();
    grit::log::info(std::string(message) + object().name() + " Hit for " + std::to_string(n) +
                    " damage");
}

void DamageableAI::hurt(int damage) {
    grit::MeleeAgent* agent = aiSystem.get();
    if (!agent) return;
    agent->TakeDamage(damage, grit::MeleeAgent::AttackerKind::Player, nullptr, kRagdollForce,
                      false);
    // Assigned on each hit and not put back by this class, so the new radius outlasts the hit.
    if (pissedOffWhenShot) agent->detectionRadius = kPissedOffRadius;
}

void DamageableAI::TakeGenericDamage(int damage) {
    if (grit::MeleeAgent* agent = aiSystem.get())
        agent->TakeDamage(damage, grit::MeleeAgent::AttackerKind::Player, nullptr, kRagdollForce,
                          false);
}

void DamageableAI::carcollision() {
    // Writes the health directly instead of calling TakeDamage, so no attacker or ragdoll force
    // goes with it.
    if (grit::MeleeAgent* agent = aiSystem.get()) agent->currentHealth = 0;
}

void DamageableAI::Died() {
    // Asking for the level first saves formatting the text when debug output is off.
    if (grit::log::wanted(grit::LogLevel::Debug)) {
        const grit::Vec3 p = object().position();
        char where[96];
        // snprintf cuts the text at the buffer's size, so huge coordinates shorten the message
        // instead of overrunning it.
        std::snprintf(where, sizeof where, " died at %.3f %.3f %.3f", p.x, p.y, p.z);
        grit::log::debug(object().name() + where);
    }
    // Every copy goes (a pool may have listed it twice), and so do entries already destroyed.
    if (GameManager* gm = GameManager::Instance.get()) {
        const grit::SceneObject* self = &object();
        std::erase_if(gm->EnemiesAlive, [self](const grit::Ref<grit::SceneObject>& e) {
            return !e || e.get() == self;
        });
    }
    if (grit::MapMarker* marker = grit::MapMarker::of(object())) marker->remove();
    // The removal is counted from the first death only.
    if (dying_) return;
    dying_ = true;
    startSequence(removeLater(), "RemoveLater");
}

grit::Sequence DamageableAI::removeLater() {
    co_await grit::wait::seconds(kRemoveDelay);
    // Switching off leads to onDisabled, which clears dying_ so that the reused enemy can be
    // removed again after its next death.
    if (switchOffWhenRemoved)
        object().setActive(false);
    else
        engine().destroy(object());
}

}  // namespace game
