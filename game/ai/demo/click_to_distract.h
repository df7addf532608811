#pragma once
// A click (the primary pointer button) makes the noise of the distraction on the same object,
// with its sound.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class VigilAIDistraction;

class ClickToDistract : public grit::Component {
  public:
    grit::Ref<grit::AudioSource> distractionAudio;

    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<ClickToDistract>& t) {
        t.field("distractionAudio", &ClickToDistract::distractionAudio);
    }

  private:
    grit::Ref<VigilAIDistraction> distraction;
};

}  // namespace game
