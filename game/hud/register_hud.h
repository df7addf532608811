#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The gameplay HUD: its manager, crosshair, health bar, touch controls' look, render scale.
void registerHudTypes(grit::TypeRegistry& types);

}  // namespace game
