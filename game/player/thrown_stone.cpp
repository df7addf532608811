/*
 * The first collision leads to Land, which brakes the stone, sets up a VigilAIDistraction on the
 * same object, triggers it and reports the count of guards to the log and the player. The landed_
 * flag turns later contacts into no-ops that return 0. The removal delay runs from the first
 * frame, not from the landing.
 */
#include "game/player/thrown_stone.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "game/ai/vigil_ai_distraction.h"
#include "game/flow/objective_handler.h"

namespace game {

void ThrownStone::onFirstFrame() {
    engine().destroy(object(), kLifetime);
}

void ThrownStone::onCollisionEnter(const grit::Collision&) {
    Land();
}

int ThrownStone::Land() {
    if (landed_) return 0;
    landed_ = true;
    // Down it stays: a stone does not roll on like a ball.
    if (grit::Body* b = object().getComponent<grit::Body>()) {
        b->setDrag(4);
        b->setAngularDrag(4);
    }
    VigilAIDistraction* noise = object().getComponent<VigilAIDistraction>();
    // A distraction already on the object is reused, but its settings are overwritten below,
    // before the noise is triggered.
    if (!noise) noise = &object().addComponent<VigilAIDistraction>();
    noise->distractionRadius = noiseRadius;
    noise->agentLayers = agentLayers;
    // A clatter carries over walls and round corners within its reach.
    noise->passThroughColliders = true;
    const int heard = noise->TriggerDistraction();
    grit::log::info("Stone landed: " + std::to_string(heard) + " guards heard it");
    ObjectiveHandler::ShowPrompt(heard == 0   ? "Nobody heard the stone."
                                 : heard == 1 ? "A guard heard the stone and goes to look."
                                              : std::to_string(heard) +
                                                    " guards heard the stone and go to look.");
    return heard;
}

}  // namespace game
