/*
 * Turns the time since the panel was enabled into a fill fraction: 1.5 of 3 seconds gives 0.5.
 */
#include "game/flow/loading_bar.h"

#include "engine/core/engine.h"
#include "game/common/widgets.h"

namespace game {

void LoadingBar::onEnabled() {
    elapsed_ = 0;
    widgets::setFill(fill, 0);
}

void LoadingBar::onFrame() {
    elapsed_ += engine().time().deltaTime;
    // A length of zero or less shows a full bar instead of dividing by it.
    widgets::setFill(fill, seconds > 0 ? elapsed_ / seconds : 1.0f);
}

}  // namespace game
