/*
 * Makes the player's component types known to the caller's registry, each under a fixed string.
 * Scene files find a component by that string, so changing one breaks the scenes that use it,
 * while the C++ class behind it can be renamed freely. The weapon types are added separately, by
 * registerWeaponTypes.
 */
#include "game/player/register_player.h"

#include "engine/core/reflection.h"
#include "game/player/advanced_ragdoll_controller.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/input/orra_input_system.h"
#include "game/player/input/virtual_controls.h"
#include "game/player/orra_foot_placement.h"
#include "game/player/stone_throw.h"
#include "game/player/third_person_controller.h"
#include "game/player/thrown_stone.h"

namespace game {

void registerPlayerTypes(grit::TypeRegistry& types) {
    types.add<OrraInputSystem>("OrraInputSystem");
    types.add<ButtonVirtual>("ButtonVirtual");
    types.add<JoystickVirtual>("JoystickVirtual");
    types.add<Touchfield>("Touchfield");
    types.add<ThirdPersonController>("ThirdPersonController");
    types.add<CamPivotController>("CamPivotController");
    types.add<OrraFootPlacement>("OrraFootPlacement");
    types.add<AdvancedRagdollController>("AdvancedRagdollController");
    types.add<StoneThrow>("StoneThrow");
    types.add<ThrownStone>("ThrownStone");
}

}  // namespace game
