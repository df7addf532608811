/*
 * Moves a canvas group's opacity by scaled frame time while a direction flag is set. The flags
 * stay set after the end is reached; clamping holds the value there.
 */
#include "game/flow/ui_fade.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

void UI_Fade::onFirstFrame() {
    Canvas_Group = object().getComponent<grit::CanvasGroup>();
    if (!Canvas_Group)
        grit::log::warning("Fader on '" + object().name() + "' has no canvas group to fade");
}

void UI_Fade::onFrame() {
    grit::CanvasGroup* group = Canvas_Group.get();
    if (!group) return;
    const float dt = engine().time().deltaTime;
    // At 1.5 per second a full fade takes about 0.67 s.
    if (TextIn) group->alpha = std::clamp(group->alpha + dt * kRate, 0.0f, 1.0f);
    if (TextOut) group->alpha = std::clamp(group->alpha - dt * kRate, 0.0f, 1.0f);
}

float UI_Fade::opacity() const {
    const grit::CanvasGroup* group = Canvas_Group.get();
    return group ? group->alpha : 1.0f;
}

}  // namespace game
