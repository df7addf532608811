/*
 * Enters the normal, alert, surprised, hit and distracted states in the type registry, along with
 * two helper components, each under its class name.
 */
#include "engine/core/reflection.h"
#include "game/ai/behaviours/alert_state_behaviour.h"
#include "game/ai/behaviours/alert_tag_behaviour.h"
#include "game/ai/behaviours/distracted_state_behaviour.h"
#include "game/ai/behaviours/hit_state_behaviour.h"
#include "game/ai/behaviours/normal_state_behaviour.h"
#include "game/ai/behaviours/register_behaviours.h"
#include "game/ai/behaviours/set_way_point_to_position.h"
#include "game/ai/behaviours/surprised_state_behaviour.h"

namespace game {

void registerPatrolBehaviours(grit::TypeRegistry& types) {
    // PatrolBehaviour gets no entry of its own: its voiceType() is pure virtual, so it cannot be
    // created, only states derived from it.
    types.add<NormalStateBehaviour>("NormalStateBehaviour");
    types.add<AlertStateBehaviour>("AlertStateBehaviour");
    types.add<SurprisedStateBehaviour>("SurprisedStateBehaviour");
    types.add<HitStateBehaviour>("HitStateBehaviour");
    types.add<DistractedStateBehaviour>("DistractedStateBehaviour");
    types.add<AlertTagBehaviour>("AlertTagBehaviour");
    types.add<SetWayPointToPosition>("SetWayPointToPosition");
}

}  // namespace game
