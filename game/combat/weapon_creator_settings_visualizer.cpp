/*
 * Destroys the component on creation; the object it sits on stays.
 */
#include "game/combat/weapon_creator_settings_visualizer.h"

#include "engine/core/engine.h"

namespace game {

void WeaponCreatorSettingsVisualizer::onCreated() {
    engine().destroy(*this);
}

}  // namespace game
