#pragma once
// Fades the prompt panel's canvas group in or out at 1.5 opacity per second of scaled time.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas_group.h"

namespace game {

class UI_Fade : public grit::Component {
  public:
    static constexpr float kRate = 1.5f;

    /// While true the panel's opacity rises.
    bool TextIn = false;
    /// While true the panel's opacity falls.
    bool TextOut = false;

    void onFirstFrame() override;
    void onFrame() override;

    void FadeIn() { TextIn = true, TextOut = false; }
    void FadeOut() { TextIn = false, TextOut = true; }
    /// Current opacity of the panel's canvas group (1 without one).
    float opacity() const;

    static void reflect(grit::TypeBuilder<UI_Fade>& t) {
        t.field("TextIn", &UI_Fade::TextIn)
            .field("TextOut", &UI_Fade::TextOut)
            .method("FadeIn", &UI_Fade::FadeIn)
            .method("FadeOut", &UI_Fade::FadeOut);
    }

  private:
    /// The canvas group on this object.
    grit::Ref<grit::CanvasGroup> Canvas_Group;
};

}  // namespace game
