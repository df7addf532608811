/*
 * Resolves a collider that touched a trigger volume to the object behind it and tests that
 * object's tag; entrantTagged is taggedEntrant reduced to yes or no.
 */
#include "game/level/volume_entrant.h"

#include "engine/core/engine.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/flow/game_play_handler.h"

namespace game {

grit::SceneObject& entrantOf(grit::Collider& other) {
    if (grit::Body* body = other.attachedBody()) return body->object();
    return other.object();
}

grit::SceneObject* taggedEntrant(grit::Collider& other, std::string_view tag) {
    if (other.object().compareTag(tag)) return &other.object();
    grit::SceneObject& owner = entrantOf(other);
    return owner.compareTag(tag) ? &owner : nullptr;
}

bool entrantTagged(grit::Collider& other, std::string_view tag) {
    return taggedEntrant(other, tag) != nullptr;
}

bool duringPlay(grit::Engine& engine) {
    if (engine.unloadingScene()) return false;
    // Without a handler no level switch can be running, so play counts as on.
    const GamePlayHandler* handler = GamePlayHandler::Instance.get();
    return !handler || !handler->switchingLevels();
}

}  // namespace game
