#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The gameplay HUD: crosshair and health bar.
void registerHudTypes(grit::TypeRegistry& types);

}  // namespace game
