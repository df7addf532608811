/*
 * On a left click, plays the assigned sound and triggers the distraction component looked up at
 * the first frame.
 */
#include "game/ai/demo/click_to_distract.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "game/ai/vigil_ai_distraction.h"

namespace game {

void ClickToDistract::onFirstFrame() {
    distraction = object().getComponent<VigilAIDistraction>();
}

void ClickToDistract::onFrame() {
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!in || !in->mouseButtonDown(grit::input::MouseButton::Left)) return;
    // The two references are tested separately, so a missing sound does not stop the distraction.
    if (grit::AudioSource* s = distractionAudio.get()) s->play();
    if (VigilAIDistraction* d = distraction.get()) d->TriggerDistraction();
}

}  // namespace game
