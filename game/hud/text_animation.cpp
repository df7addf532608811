/*
 * Play() restarts a clock that onFrame() carries through entrance, hold and fade, turning the time
 * into an opacity and a drop below the label's home place. show() writes both to the canvas group
 * and the rect.
 */
#include "game/hud/text_animation.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace game {

void TextAnimation::reflect(grit::TypeBuilder<TextAnimation>& t) {
    t.field("popSeconds", &TextAnimation::popSeconds)
        .field("holdSeconds", &TextAnimation::holdSeconds)
        .field("fadeSeconds", &TextAnimation::fadeSeconds)
        .field("rise", &TextAnimation::rise)
        .method("Play", &TextAnimation::Play);
}

void TextAnimation::onFirstFrame() {
    // Play() may have run this before the first frame. A second pass would read home_ while the
    // label is lowered, and it would settle too low from then on.
    if (started_) return;
    started_ = true;
    if (const auto* rect = object().getComponent<grit::RectTransform>())
        home_ = rect->anchoredPosition;
    if (!playing_) show(0, 0);
}

void TextAnimation::Play() {
    if (!started_) onFirstFrame();
    playing_ = true;
    time_ = 0;
    show(0, 1);
}

void TextAnimation::onFrame() {
    if (!playing_) return;
    time_ += engine().time().deltaTime;
    const float pop = std::max(popSeconds, 1e-4f);
    if (time_ < pop) {
        const float k = time_ / pop;
        // Fast at first, then slowing: halfway through, k = 0.5 gives 0.75, so the label is three
        // quarters opaque and, with a rise of 60, still 15 units low.
        const float ease = 1 - (1 - k) * (1 - k);
        show(ease, 1 - ease);
    } else if (time_ < pop + holdSeconds) {
        show(1, 0);
    } else if (time_ < pop + holdSeconds + fadeSeconds) {
        show(1 - (time_ - pop - holdSeconds) / std::max(fadeSeconds, 1e-4f), 0);
    } else {
        playing_ = false;
        show(0, 0);
    }
}

void TextAnimation::show(float opacity, float drop) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    if (grit::CanvasGroup* group = object().getComponent<grit::CanvasGroup>())
        group->alpha = opacity_;
    if (auto* rect = object().getComponent<grit::RectTransform>())
        rect->anchoredPosition = home_ - grit::Vec2{0, rise * drop};
}

}  // namespace game
