/*
 * Polls the manager and raises the calls in the first frame that finds a wave numbered `wave` or
 * higher running, then latches.
 */
#include "game/waves/wave_event.h"

#include "engine/core/engine.h"
#include "game/waves/s_wave_manager.h"

namespace game {

void WaveEvent::onFrame() {
    if (raised_) return;
    if (!waves) waves = engine().findFirst<S_WaveManager>();
    const S_WaveManager* w = waves.get();
    if (!w || !w->shouldSpawn() || w->waveNumber() < wave) return;
    raised_ = true;
    grit::runNamedCalls(onWaveStart, object());
}

}  // namespace game
