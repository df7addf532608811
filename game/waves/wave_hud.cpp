/*
 * Reduces the manager's state to a number and a mode each frame and compares both with the pair
 * last shown.
 */
#include "game/waves/wave_hud.h"

#include <cmath>

#include "engine/core/engine.h"
#include "game/common/widgets.h"
#include "game/waves/s_wave_manager.h"

namespace game {

void WaveHud::onFrame() {
    if (!waves) waves = engine().findFirst<S_WaveManager>();
    const S_WaveManager* w = waves.get();
    if (!w) return;
    const bool pause = !w->shouldSpawn();
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when the pause is over.
    const int count = pause ? static_cast<int>(std::ceil(w->secondsToNextWave())) : w->enemiesAlive;
    if (count == shownCount_ && pause == shownPause_) return;
    shownCount_ = count;
    shownPause_ = pause;
    widgets::setText(aliveLabel, (pause ? "NEXT WAVE IN " : "ENEMIES ") + std::to_string(count));
}

}  // namespace game
