/*
 * Turns bullet contacts and scripted blows into hits on a VigilAI, up to its death. Both entry
 * points go through hit(), which prepares the hit state, calls Hit() on the agent and then either
 * takes health or calls die(). The references it uses are gathered in onFirstFrame(): without an
 * agent a hit does nothing, and without a Health the agent still reacts but loses nothing.
 */
#include "game/ai/demo/death_demo_script.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/ai/behaviours/hit_state_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/combat/bullet.h"
#include "game/combat/health.h"
#include "game/combat/receiver_lookup.h"
#include "game/flow/game_play_handler.h"

namespace game {

void DeathDemoScript::onFirstFrame() {
    if (!vigilAI) vigilAI = object().getComponent<VigilAI>();
    VigilAI* ai = vigilAI.get();
    if (!ai) {
        grit::log::warning("DeathDemoScript on \"" + object().name() + "\" has no agent");
        return;
    }
    hitState = ai->hitStateBehaviour.get();
    // The agent may sit on another object, so its own Health is preferred and this object's is the
    // fallback.
    health = ai->object().getComponent<Health>();
    if (!health) health = object().getComponent<Health>();
}

void DeathDemoScript::onTriggerEnter(grit::Collider& other) {
    if (!other.object().compareTag("Bullet")) return;
    // Agents' rounds (a gunman's own, or a comrade's) do not hurt agents.
    if (const Bullet* b = other.object().getComponent<Bullet>())
        if (const grit::SceneObject* s = b->shooter.get(); s && s->getComponent<VigilAI>()) return;
    hit(0.1f);
}

void DeathDemoScript::HitEnemy() {
    grit::log::info("StateCheck");
    hit(0.3f);
}

void DeathDemoScript::hit(float hitDuration) {
    VigilAI* ai = vigilAI.get();
    if (!ai) return;
    // The agent's own hit behaviour is set directly; any other is reached by its field names.
    if (auto* hs = dynamic_cast<HitStateBehaviour*>(hitState.get())) {
        // Written before ai->Hit() below, so the reaction finds this blow's animation and length
        // already in place.
        hs->hitAnim = "Hit 2";
        hs->hitDuration = hitDuration;
    } else if (grit::Component* other = hitState.get()) {
        combat_detail::setField(*other, "hitAnim", "Hit 2");
        combat_detail::setField(*other, "hitDuration", hitDuration);
    }
    ai->Hit(nullptr);
    Health* h = health.get();
    if (!h) return;
    // Health is tested before the subtraction, so the blow that empties it does not kill: from 40,
    // two hits leave 0 and the third calls die().
    if (h->currentHealth > 0)
        h->currentHealth -= kBulletDamage;
    else if (!ai->isDead)
        die();
}

void DeathDemoScript::die() {
    // Neither the agent nor health is checked here; hit() has tested both before calling.
    VigilAI* ai = vigilAI.get();
    grit::log::info("health" + combat_detail::numberText(health->currentHealth));
    if (GamePlayHandler* handler = GamePlayHandler::Instance.get()) {
        ++handler->countDestroies;
        grit::log::info(std::to_string(handler->countDestroies));
    }
    ai->Death();
    // Keeps further hits from running die() again and counting the kill twice.
    ai->isDead = true;
    callLater("Destroy", kSwitchOffDelay);
}

void DeathDemoScript::Destroy() {
    // The agent is fetched again because it may have gone during the delay.
    if (VigilAI* ai = vigilAI.get()) ai->object().setActive(false);
}

}  // namespace game
