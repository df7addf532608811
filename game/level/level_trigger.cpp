#include "game/level/level_trigger.h"

#include "engine/core/engine.h"

#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/objective_handler.h"
#include "game/level/volume_entrant.h"

namespace game {

void LevelTrigger::onTriggerEnter(grit::Collider& other) {
    // A second run started while the first fades would be cut off when the first switches this
    // object off, possibly right after fading to black: the screen would stay black.
    if (!entrantTagged(other, tags::Player) || running_) return;
    running_ = true;
    startSequence(Rescue(), "Rescue");
}

grit::Sequence LevelTrigger::Rescue() {
    co_await grit::wait::seconds(1);
    widgets::fadeImage(image, 1, 3);
    co_await grit::wait::seconds(3);
    widgets::setActive(targetGirl, false);
    widgets::fadeImage(image, 0, 2);
    ObjectiveHandler::ShowPrompt(instruction);
    co_await grit::wait::seconds(1);
    widgets::setActive(nextPoint, true);
    running_ = false;
    object().setActive(false);
}

}  // namespace game
