/*
 * Counts the time since the player's death and, once the delay has passed, ends the run: the
 * manager stops, the melee agents stand down and the panel gets its text. over_ latches this, so
 * it happens once per component. The panel's buttons then leave through Restart or Menu, which
 * reflect registers by name.
 */
#include "game/waves/wave_run_over.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/melee_agent.h"
#include "game/common/scene_names.h"
#include "game/common/time_scale.h"
#include "game/common/widgets.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"
#include "game/waves/best_wave.h"
#include "game/waves/s_wave_manager.h"

namespace game {

void WaveRunOver::reflect(grit::TypeBuilder<WaveRunOver>& t) {
    t.field("delay", &WaveRunOver::delay)
        .field("waves", &WaveRunOver::waves)
        .field("player", &WaveRunOver::player)
        .field("panel", &WaveRunOver::panel)
        .field("body", &WaveRunOver::body)
        .method("Restart", &WaveRunOver::Restart)
        .method("Menu", &WaveRunOver::Menu);
}

void WaveRunOver::onFrame() {
    if (over_) return;
    if (!player) player = engine().findFirst<ThirdPersonController>();
    const ThirdPersonController* p = player.get();
    if (!p || !p->IsDead) return;
    sinceDeath_ += engine().time().deltaTime;
    if (sinceDeath_ >= delay) end();
}

void WaveRunOver::end() {
    over_ = true;
    if (!waves) waves = engine().findFirst<S_WaveManager>();
    // Stays 0 without a manager, or when the player died in the pause before the first wave; both
    // cases pick the second wording below.
    int reached = 0;
    if (S_WaveManager* w = waves.get()) {
        // No wave starts behind the panel, and nothing more is stored.
        w->stopSequences();
        w->setEnabled(false);
        reached = w->waveNumber();
    }
    std::vector<grit::MeleeAgent*> agents;
    engine().findAll(agents);
    for (grit::MeleeAgent* a : agents)
        a->StandDown();
    const int best = BestWave::get(engine());
    const std::string what = reached > 0 ? "You reached wave " + std::to_string(reached) + "."
                                         : std::string("You fell before the first wave.");
    widgets::setText(body, what + "\nBest: wave " + std::to_string(best) + ".");
    widgets::setActive(panel, true);
    grit::log::info("Wave run over: reached wave " + std::to_string(reached) + ", best " +
                    std::to_string(best));
}

void WaveRunOver::Restart() {
    TimeScale::of(engine()).reset();
    // Set before the scene change, so the flag is already in place when the scene is asked for.
    GameManager::ensure(engine()).WaveMode = true;
    GameManager::Change_Scene(engine(), scenes::OperationMode);
}

void WaveRunOver::Menu() {
    // The loading panel the scene shows on the way out lies under this panel's canvas, which
    // holds the wave labels too: the canvas goes with the panel.
    widgets::setActive(panel, false);
    // The canvas is taken to be the panel's direct parent, so putting another object between them
    // would hide only that object.
    if (grit::SceneObject* p = panel.get())
        if (grit::SceneObject* canvas = p->parent()) canvas->setActive(false);
    // Without a UIManager instance the outcome screens are skipped and the main menu is loaded
    // directly.
    if (UIManager* ui = UIManager::Instance.get())
        ui->OnMenuBtnClicked();
    else
        GameManager::Change_Scene(engine(), scenes::MainMenu);
}

}  // namespace game
