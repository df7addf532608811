#pragma once
// A label's announcement: Play() brings it in (rising into place while it fades in), holds it,
// then fades it out. It sits on the label's object and drives that object's canvas group and
// rect; hidden until first played. The text keeps its size throughout (a label scaled every
// frame would be drawn at a new glyph size every frame). Scaled time: it waits during a pause.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace game {

class TextAnimation : public grit::Component {
  public:
    /// Seconds of the entrance.
    float popSeconds = 0.35f;
    /// Seconds the label stays fully shown.
    float holdSeconds = 1.6f;
    /// Seconds of the fade-out.
    float fadeSeconds = 0.6f;
    /// Canvas units the label rises into place during its entrance.
    float rise = 60;

    void onFirstFrame() override;
    void onFrame() override;

    /// Starts the animation from the beginning (also while it plays).
    void Play();
    bool playing() const { return playing_; }
    /// Opacity now, 0 to 1.
    float opacity() const { return opacity_; }

    static void reflect(grit::TypeBuilder<TextAnimation>& t);

  private:
    void show(float opacity, float drop);
    grit::Vec2 home_;
    float time_ = 0;
    float opacity_ = 0;
    bool playing_ = false;
    bool started_ = false;
};

}  // namespace game
