/*
 * Watches for the space key and activates the referenced object; an empty reference is skipped.
 */
#include "game/ai/demo/drop_cube.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace game {

void DropCube::onFrame() {
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (in && in->keyDown(grit::input::Key::Space))
        if (grit::SceneObject* c = cube.get()) c->setActive(true);
}

}  // namespace game
