#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The wave mode: the spawner, its drops, the helicopter and the wave HUD and panels.
void registerWaveTypes(grit::TypeRegistry& types);

}  // namespace game
