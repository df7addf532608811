#include "game/ai/behaviours/set_way_point_to_position.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/ai/vigil_ai.h"

namespace game {

void SetWayPointToPosition::onFirstFrame() {
    vigil = object().getComponent<VigilAI>();
}

void SetWayPointToPosition::onFrame() {
    VigilAI* a = vigil.get();
    // A route with no points has nothing to move; the agent stands guard there.
    if (a && !a->waypoints.waypoints.empty()) a->waypoints.waypoints[0] = object().position();
}

}  // namespace game
