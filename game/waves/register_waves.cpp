/*
 * Enters the wave mode's component types in the engine's type registry, each under a string name.
 * A new wave component needs its header included here and its own add call.
 */
#include "game/waves/register_waves.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/waves/best_wave_label.h"
#include "game/waves/health_pickup.h"
#include "game/waves/helicopter_event.h"
#include "game/waves/live_enemy.h"
#include "game/waves/s_pickup_manager.h"
#include "game/waves/s_wave_manager.h"
#include "game/waves/wave_drop.h"
#include "game/waves/wave_event.h"
#include "game/waves/wave_hud.h"
#include "game/waves/wave_run_over.h"

namespace game {

void registerWaveTypes(grit::TypeRegistry& types) {
    // The registered name is a separate string: renaming the class does not change it, and
    // anything that looks the type up by name depends on it.
    types.add<S_WaveManager>("S_WaveManager");
    types.add<S_PickupManager>("S_PickupManager");
    types.add<HelicopterEvent>("HelicopterEvent");
    types.add<HealthPickup>("HealthPickup");
    types.add<LiveEnemy>("LiveEnemy");
    types.add<WaveEvent>("WaveEvent");
    types.add<WaveDrop>("WaveDrop");
    types.add<WaveHud>("WaveHud");
    types.add<WaveRunOver>("WaveRunOver");
    types.add<BestWaveLabel>("BestWaveLabel");
}

}  // namespace game
