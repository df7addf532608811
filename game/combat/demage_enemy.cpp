/*
 * Ties a blow event to the first Health found in the scene and shows that Health on a bar.
 * onFirstFrame looks up the Health, its object and the hit behaviour once, so an enemy that
 * appears later is not picked up. HitEnemy changes the health at once, while onFrame moves the bar
 * toward it over the following frames.
 */
#include "game/combat/demage_enemy.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/combat/health.h"
#include "game/combat/receiver_lookup.h"

namespace game {

void DemageEnemy::reflect(grit::TypeBuilder<DemageEnemy>& t) {
    t.field("vigilAI", &DemageEnemy::vigilAI)
        .field("HealthBar", &DemageEnemy::HealthBar)
        .method("HitEnemy", &DemageEnemy::HitEnemy);
}

void DemageEnemy::onFirstFrame() {
    isDetecting = false;
    vigilHealth = engine().findFirst<Health>();
    enemy = vigilHealth ? &vigilHealth->object() : nullptr;
    hitState = combat_detail::findFirstByTypeName(engine(), "HitStateBehaviour");
    if (grit::Image* bar = HealthBar.get()) bar->object().setActive(true);
}

void DemageEnemy::onFrame() {
    grit::SceneObject* e = enemy.get();
    if (!isDetecting && e && combat_detail::distanceBetween(*e, object()) <= kReach) {
        grit::log::info("detected");
        // Not cleared after the first frame, so the detection is logged once.
        isDetecting = true;
    }
    // The bar eases toward the health fraction every frame.
    grit::Image* bar = HealthBar.get();
    Health* h = vigilHealth.get();
    if (!bar || !h) return;
    // A maximum of zero or less gives an empty bar instead of a division by zero.
    const float target =
        h->maxHealth > 0 ? std::clamp(h->currentHealth / h->maxHealth, 0.0f, 1.0f) : 0.0f;
    // At 0.02 s a frame k is 0.2, so a bar at 1.0 heading for 0.5 moves to 0.9. From 0.1 s up the
    // clamp lands it on the target instead of past it.
    const float k = std::clamp(engine().time().deltaTime * kBarRate, 0.0f, 1.0f);
    bar->fillAmount += (target - bar->fillAmount) * k;
}

void DemageEnemy::HitEnemy() {
    grit::SceneObject* e = enemy.get();
    if (!e || combat_detail::distanceBetween(*e, object()) >= kReach) return;
    // The behaviour is held as a plain Component, so its fields are set by name.
    if (grit::Component* hs = hitState.get()) {
        combat_detail::setField(*hs, "hitAnim", "Hit");
        combat_detail::setField(*hs, "hitDuration", 0.1);
    }
    VigilAI* ai = vigilAI.get();
    if (ai) ai->Hit(nullptr);
    Health* h = vigilHealth.get();
    if (!h) return;
    if (h->currentHealth > 0) h->currentHealth -= kDamage;
    // Health that is not a multiple of 10 can drop below zero, such as 5 to -5, so the test is not
    // for equality.
    if (h->currentHealth <= 0) {
        if (grit::Image* bar = HealthBar.get()) bar->object().setActive(false);
        if (ai) ai->Death();
    }
    if (Health* onEnemy = e->getComponent<Health>())
        grit::log::info(combat_detail::numberText(onEnemy->currentHealth));
}

}  // namespace game
