#include "game/flow/ui_fade.h"

#include "engine/core/engine.h"
#include "game/common/widgets.h"

namespace game {

void UI_Fade::onFirstFrame() {
    Canvas_Group = &object();
}

void UI_Fade::onFrame() {
    const float dt = engine().time().deltaTime;
    if (TextIn) widgets::setAlpha(Canvas_Group, widgets::alpha(Canvas_Group) + dt * kRate);
    if (TextOut) widgets::setAlpha(Canvas_Group, widgets::alpha(Canvas_Group) - dt * kRate);
}

float UI_Fade::opacity() const {
    return widgets::alpha(grit::Ref<grit::SceneObject>(&object()));
}

}  // namespace game
