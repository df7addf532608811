/*
 * Registers the projectile, the breakable prop and the scene utility components with the type
 * registry, each under a string equal to its class name.
 */
#include "game/combat/register_combat.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/combat/add_force_and_angular_velocity.h"
#include "game/combat/auto_instantiate.h"
#include "game/combat/bullet.h"
#include "game/combat/destructible_object.h"
#include "game/combat/scene_controller.h"
#include "game/combat/simple_level_transition.h"
#include "game/combat/weapon_creator_settings_visualizer.h"

namespace game {

// The strings are independent of the C++ names: renaming a class leaves its registered name, and
// so look-ups by name, as they were until the string is edited too.
void registerCombatTypes(grit::TypeRegistry& types) {
    types.add<Bullet>("Bullet");
    types.add<DestructibleObject>("DestructibleObject");
    types.add<AddForceAndAngularVelocity>("AddForceAndAngularVelocity");
    // Scene utilities beside the breakable props.
    types.add<SceneController>("SceneController");
    types.add<SimpleLevelTransition>("SimpleLevelTransition");
    types.add<AutoInstantiate>("AutoInstantiate");
    types.add<WeaponCreatorSettingsVisualizer>("WeaponCreatorSettingsVisualizer");
    // CommentTool is declared in the visualizer's header, so it has no include of its own.
    types.add<CommentTool>("CommentTool");
}

}  // namespace game
