#include "game/hud/text_animation.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace game {

void TextAnimation::reflect(grit::TypeBuilder<TextAnimation>& t) {
    t.field("popSeconds", &TextAnimation::popSeconds)
        .field("holdSeconds", &TextAnimation::holdSeconds)
        .field("fadeSeconds", &TextAnimation::fadeSeconds)
        .field("startScale", &TextAnimation::startScale)
        .method("Play", &TextAnimation::Play);
}

void TextAnimation::onFirstFrame() {
    if (started_) return;
    started_ = true;
    baseScale_ = object().localScale();
    if (!playing_) show(0, 1);
}

void TextAnimation::Play() {
    if (!started_) onFirstFrame();
    playing_ = true;
    time_ = 0;
    show(0, startScale);
}

void TextAnimation::onFrame() {
    if (!playing_) return;
    time_ += engine().time().deltaTime;
    const float pop = std::max(popSeconds, 1e-4f);
    if (time_ < pop) {
        const float k = time_ / pop;
        const float ease = 1 - (1 - k) * (1 - k);
        show(ease, startScale + (1 - startScale) * ease);
    } else if (time_ < pop + holdSeconds) {
        show(1, 1);
    } else if (time_ < pop + holdSeconds + fadeSeconds) {
        show(1 - (time_ - pop - holdSeconds) / std::max(fadeSeconds, 1e-4f), 1);
    } else {
        playing_ = false;
        show(0, 1);
    }
}

void TextAnimation::show(float opacity, float scale) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    if (grit::CanvasGroup* group = object().getComponent<grit::CanvasGroup>())
        group->alpha = opacity_;
    object().setLocalScale(baseScale_ * scale);
}

}  // namespace game
