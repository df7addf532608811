/*
 * Reads and raises one stored integer; a wave equal to or below the stored best writes nothing, so
 * recording never lowers it.
 */
#include "game/waves/best_wave.h"

#include <string>

#include "engine/core/log.h"
#include "game/flow/progress/progress_store.h"

namespace game::BestWave {

int get(grit::Engine& engine) {
    return ProgressStore::getInt(engine, keys::BestWave);
}

bool record(grit::Engine& engine, int wave) {
    if (wave <= get(engine)) return false;
    ProgressStore::setInt(engine, keys::BestWave, wave);
    grit::log::info("Best wave " + std::to_string(wave) + " stored");
    return true;
}

}  // namespace game::BestWave
