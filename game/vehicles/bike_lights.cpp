/*
 * A repeating call picks one of two controllers; each sets both lights and flips counter_, so the
 * next call picks the other.
 */
#include "game/vehicles/bike_lights.h"

namespace game {

namespace {
void setLight(const grit::Ref<grit::SceneObject>& light, bool on) {
    // A reference without an object is skipped, so one linked light still blinks alone.
    if (grit::SceneObject* o = light.get()) o->setActive(on);
}
}  // namespace

void BikeLights::onFirstFrame() {
    callRepeating("RepeatFunction", 0.5, 0.5);
}

void BikeLights::RepeatFunction() {
    if (counter_ == 1)
        BikeRight_LightController();
    else if (counter_ == 0)
        BikeLeft_LightController();
}

void BikeLights::BikeLeft_LightController() {
    setLight(BikeLeft_Light, true);
    setLight(BikeRight_Light, false);
    counter_ = 1;
}

void BikeLights::BikeRight_LightController() {
    setLight(BikeLeft_Light, false);
    setLight(BikeRight_Light, true);
    counter_ = 0;
}

}  // namespace game
