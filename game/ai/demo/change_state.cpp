/*
 * Polls two keys every frame and passes a state name to the VigilAI that was found on the same
 * object at the first frame.
 */
#include "game/ai/demo/change_state.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "game/ai/vigil_ai.h"

namespace game {

void ChangeState::onFirstFrame() {
    ai = object().getComponent<VigilAI>();
}

void ChangeState::onFrame() {
    using grit::input::Key;
    const grit::input::Input* in = grit::input::inputOf(engine());
    VigilAI* a = ai.get();
    if (!in || !a) return;
    if (in->keyDown(Key::E)) a->ChangeState("normal");
    // Not an else: with both keys pressed in one frame, the alert request comes last.
    if (in->keyDown(Key::R)) a->ChangeState("alert");
}

}  // namespace game
