/*
 * Registers the two content components by name; each supplies its fields and methods through its
 * own reflect().
 */
#include "game/content/register_content.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/content/assets_bundle_loader.h"
#include "game/content/extra_missions_panel.h"

namespace game {

void registerContentTypes(grit::TypeRegistry& types) {
    types.add<AssetsBundleLoader>("AssetsBundleLoader");
    types.add<ExtraMissionsPanel>("ExtraMissionsPanel");
}

}  // namespace game
