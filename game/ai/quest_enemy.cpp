/*
 * Counts kills in StreetEnemy and compares them with the first entry of EnemyArray alone.
 * StreetKill adds one, shows the tally and calls DeathCounter, which clears the count on a match.
 */
#include "game/ai/quest_enemy.h"

#include "engine/core/log.h"
#include "game/flow/objective_handler.h"

namespace game {

// The component created last becomes the shared Instance.
void Quest_Enemy::onCreated() {
    Instance = this;
}

void Quest_Enemy::onFirstFrame() {
    StreetEnemy = 0;
}

void Quest_Enemy::DeathCounter() {
    if (EnemyArray.empty()) {
        grit::log::warning("Quest_Enemy on " + object().name() + " has no street to count for");
        return;
    }
    // With a StreetCounter of 3, the first two kills log and return here, and the third goes on to
    // reset the count to 0.
    if (EnemyArray[0].StreetCounter != StreetEnemy) {
        grit::log::info("kill != total" + std::to_string(StreetEnemy));
        return;
    }
    grit::log::info("Generate Message When coun=StreetCounter" + std::to_string(StreetEnemy));
    StreetEnemy = 0;
}

void Quest_Enemy::StreetKill() {
    ++StreetEnemy;
    // A street with no positive target shows no tally, but the kill is still counted.
    if (!EnemyArray.empty() && EnemyArray[0].StreetCounter > 0)
        ObjectiveHandler::ShowPrompt("Street kills: " + std::to_string(StreetEnemy) + " of " +
                                     std::to_string(EnemyArray[0].StreetCounter));
    DeathCounter();
}

}  // namespace game
