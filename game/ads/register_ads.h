#pragma once
// Registers the advertising components under their scene-file names.
namespace grit {
class TypeRegistry;
}

namespace game {

void registerAdsTypes(grit::TypeRegistry& types);

}  // namespace game
