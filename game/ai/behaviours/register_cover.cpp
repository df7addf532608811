/*
 * Enters the cover shooter, the move into cover, the cover claim, the height logger and the rifle
 * grip in the type registry, each under its class name.
 */
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/behaviours/going_to_cover_behaviour.h"
#include "game/ai/behaviours/register_behaviours.h"
#include "game/ai/cover_manager.h"
#include "game/ai/rifle_grip.h"

namespace game {

void registerCoverBehaviours(grit::TypeRegistry& types) {
    types.add<CoverShooterBehaviour>("CoverShooterBehaviour");
    types.add<GoingToCoverBehaviour>("GoingToCoverBehaviour");
    // VigilAICoverManager::For() also adds this component at run time.
    types.add<VigilAICoverManager>("VigilAICoverManager");
    types.add<VigilAIGetCoverHeight>("VigilAIGetCoverHeight");
    types.add<RifleGrip>("RifleGrip");
}

}  // namespace game
