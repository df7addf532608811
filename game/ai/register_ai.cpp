/*
 * Registers the agent's component types by name, four of them directly and the others through one
 * function per group. Those groups include the demo types and the chase and flight types, which
 * register_scripted.cpp adds.
 */
#include "game/ai/register_ai.h"

#include "engine/core/reflection.h"
#include "game/ai/agent_point.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/behaviours/register_behaviours.h"
#include "game/ai/demo/register_demo.h"
#include "game/ai/quest_enemy.h"
#include "game/ai/vigil_ai.h"
#include "game/ai/vigil_ai_distraction.h"

namespace game {

void registerAiTypes(grit::TypeRegistry& types) {
    types.add<VigilAI>("VigilAI");
    types.add<Quest_Enemy>("Quest_Enemy");
    types.add<AgentPoint>("AgentPoint");
    types.add<VigilAIDistraction>("VigilAIDistraction");
    registerPatrolBehaviours(types);
    registerAttackBehaviour(types);
    registerCoverBehaviours(types);
    registerAiDemoTypes(types);
    registerChaseAndFleeTypes(types);
}

}  // namespace game
