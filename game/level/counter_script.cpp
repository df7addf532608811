#include "game/level/counter_script.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/game_play_handler.h"
#include "game/level/volume_entrant.h"

namespace game {

void CounterScript::onTriggerEnter(grit::Collider& other) {
    if (entrantTagged(other, "Bullet")) count();
}

void CounterScript::onDisabled() {
    // Level groups switched off at the start and a scene being unloaded are no mission steps:
    // counting them would move countDestroies off the level's target number.
    if (duringPlay(engine())) count();
}

void CounterScript::count() {
    GamePlayHandler* handler = GamePlayHandler::Instance.get();
    if (!handler) {
        grit::log::warning(object().name() + " counted, but the scene has no GamePlayHandler");
        return;
    }
    ++handler->countDestroies;
    grit::log::info("value snaby" + std::to_string(handler->countDestroies));
}

}  // namespace game
