/*
 * One component flips its target's own active flag on Tab; the other removes its object's map
 * marker when disabled, if there is one.
 */
#include "game/level/hide_ui.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/services/map_marker.h"

namespace game {

void HideUI::onFrame() {
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!in || !in->keyDown(grit::input::Key::Tab)) return;
    if (grit::SceneObject* o = target.get()) o->setActive(!o->activeSelf());
}

void Enable_Disable::onDisabled() {
    if (grit::MapMarker* marker = grit::MapMarker::of(object())) marker->remove();
}

}  // namespace game
