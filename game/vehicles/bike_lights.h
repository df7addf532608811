#pragma once
// Blinks a motorcycle's left and right lights in turn, every half second, one on at a time.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class BikeLights : public grit::Component {
  public:
    grit::Ref<grit::SceneObject> BikeLeft_Light;
    grit::Ref<grit::SceneObject> BikeRight_Light;

    void onFirstFrame() override;
    /// One blink: run by a repeating delayed call of its name.
    void RepeatFunction();
    /// 0: the left light comes on next, 1: the right one.
    int counter() const { return counter_; }

    static void reflect(grit::TypeBuilder<BikeLights>& t) {
        t.field("BikeLeft_Light", &BikeLights::BikeLeft_Light)
            .field("BikeRight_Light", &BikeLights::BikeRight_Light)
            .method("RepeatFunction", &BikeLights::RepeatFunction);
    }

  private:
    void BikeLeft_LightController();
    void BikeRight_LightController();
    int counter_ = 0;
};

}  // namespace game
