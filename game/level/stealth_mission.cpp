/*
 * Decides a mission between two flags: `spotted`, set by polling the guards, and `reached`, set by
 * the goal volume. Whichever comes first shuts out the other, so reaching the goal during the fail
 * delay does not win.
 */
#include "game/level/stealth_mission.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/ai/vigil_ai.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"

namespace game {

namespace {
// A guard that has a target, or is reacting to one, has seen the player.
bool hasSeenSomeone(const VigilAI& a) {
    using S = VigilAI::State;
    return a.enemyToAttack || a.state == S::surprised || a.state == S::attack ||
           a.state == S::returningToAlert || a.state == S::goingToCover;
}
}  // namespace

void StealthMission::onFrame() {
    grit::SceneObject* root = guards.get();
    if (spotted || reached || !root) return;
    std::vector<VigilAI*> agents;
    root->getComponentsInChildren(agents);
    for (const VigilAI* a : agents) {
        // Dead guards are skipped, even if they still hold a target.
        if (a->isDead || !hasSeenSomeone(*a)) continue;
        // Set before the delayed call, so later frames neither repeat the prompt nor schedule a
        // second Fail.
        spotted = true;
        grit::log::info("Spotted by " + a->object().name());
        ObjectiveHandler::ShowPrompt(spottedPrompt);
        callLater("Fail", failDelay);
        return;
    }
}

void StealthMission::onTriggerEnter(grit::Collider& other) {
    if (spotted || reached || !other.object().compareTag("Player")) return;
    reached = true;
    grit::log::info("Reached " + object().name() + " unseen");
    UIManager::StartWinOnInstance();
}

void StealthMission::Fail() {
    UIManager* ui = UIManager::Instance.get();
    // Fail is also open to calls by name from elsewhere, so a mission already won is guarded here
    // too.
    if (!ui || reached) return;
    grit::log::info("level Fail");
    ui->MissionFailed();
}

}  // namespace game
