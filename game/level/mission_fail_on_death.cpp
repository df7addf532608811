/*
 * Polls the player found on the first frame and, once dead, counts scaled time up to `delay`
 * before asking the UI for the fail panel.
 */
#include "game/level/mission_fail_on_death.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"

namespace game {

void MissionFailOnDeath::onFirstFrame() {
    player_ = engine().findFirst<ThirdPersonController>();
    if (!player_) grit::log::warning("MissionFailOnDeath: no player in the scene");
}

void MissionFailOnDeath::onFrame() {
    const ThirdPersonController* p = player_.get();
    if (failed || !p || !p->IsDead) return;
    // A wave run in the same scene ends with its own panel.
    if (const GameManager* gm = GameManager::Instance.get(); gm && gm->WaveMode) return;
    // At a time scale of 0.2, a delay of 0.6 lasts 3 real seconds.
    sinceDeath_ += engine().time().deltaTime;
    if (sinceDeath_ < delay) return;
    UIManager* ui = UIManager::Instance.get();
    // `failed` is still unset here, so a missing UI manager means another try next frame.
    if (!ui) return;
    failed = true;
    grit::log::info("Mission failed: the player died");
    ui->MissionFailed();
}

}  // namespace game
