/*
 * Shows and hides the window by switching the panel's own scene object on and off.
 */
#include "game/content/extra_missions_panel.h"

#include "engine/core/scene_object.h"

namespace game {

void ExtraMissionsPanel::Open() {
    object().setActive(true);
}

void ExtraMissionsPanel::Close() {
    object().setActive(false);
}

}  // namespace game
