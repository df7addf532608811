#pragma once
// Objects that take themselves away: after a time (AutoDestroy, AutoDisable) or a second after
// the player or a car touched them (Particle_Distroy, a pickup's sparkle).
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class AutoDestroy : public grit::Component {
  public:
    float SecondsToDestroy = 0;
    void onFirstFrame() override;
    static void reflect(grit::TypeBuilder<AutoDestroy>& t) {
        t.field("SecondsToDestroy", &AutoDestroy::SecondsToDestroy);
    }
};

/// Switches its object off once, SecondsToDisable after its first frame.
class AutoDisable : public grit::Component {
  public:
    float SecondsToDisable = 0;
    void onFirstFrame() override;
    void Disable();
    static void reflect(grit::TypeBuilder<AutoDisable>& t) {
        t.field("SecondsToDisable", &AutoDisable::SecondsToDisable)
            .method("Disable", &AutoDisable::Disable);
    }
};

class Particle_Distroy : public grit::Component {
  public:
    void onTriggerEnter(grit::Collider& other) override;
};

}  // namespace game
