#pragma once
// A label's announcement: Play() pops it in (from a larger scale to its own, fading in), holds
// it, then fades it out. It sits on the label's object and drives that object's canvas group and
// scale; hidden until first played. Scaled time, so it waits during a pause.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace grit {
class CanvasGroup;
}

namespace game {

class TextAnimation : public grit::Component {
  public:
    /// Seconds of the pop-in.
    float popSeconds = 0.35f;
    /// Seconds the label stays fully shown.
    float holdSeconds = 1.6f;
    /// Seconds of the fade-out.
    float fadeSeconds = 0.6f;
    /// Scale at the start of the pop-in, as a multiple of the label's own.
    float startScale = 1.8f;

    void onFirstFrame() override;
    void onFrame() override;

    /// Starts the animation from the beginning (also while it plays).
    void Play();
    bool playing() const { return playing_; }
    /// Opacity now, 0 to 1.
    float opacity() const { return opacity_; }

    static void reflect(grit::TypeBuilder<TextAnimation>& t);

  private:
    void show(float opacity, float scale);
    grit::Vec3 baseScale_ = grit::Vec3::one();
    float time_ = 0;
    float opacity_ = 0;
    bool playing_ = false;
    bool started_ = false;
};

}  // namespace game
