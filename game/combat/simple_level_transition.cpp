#include "game/combat/simple_level_transition.h"

#include "engine/core/engine.h"
#include "game/common/scene_names.h"
#include "game/level/volume_entrant.h"

namespace game {

void SimpleLevelTransition::onTriggerEnter(grit::Collider& other) {
    // A name that is no scene of the build: the load reports its failure, the scene stays.
    if (entrantTagged(other, tags::Player)) engine().requestLoad(DesiredLevelName);
}

}  // namespace game
