#pragma once
// A breakable prop: a projectile entering its trigger or striking it, or any body hitting it
// faster than 5 m/s, swaps it for its broken version, counts one step of the mission and may
// slow time. It breaks and counts once, however many contacts arrive in the same step.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace game {

class DestructibleObject : public grit::Component {
  public:
    /// A body striking the prop breaks it only above this speed (m/s).
    static constexpr float kBreakSpeed = 5;

    /// Designer value kept with the prop; nothing reads it.
    float Strength = 0;
    /// Template of the broken version; without one the prop never breaks.
    std::string FracturedObject;
    /// Added to the prop's position where the broken version is placed.
    grit::Vec3 PositionOffset;
    /// Seconds the broken version lives.
    float TimeToDestroy = 15;
    bool DoSlowmotionWhenDestroy = false;
    bool DoSlowmotionWhenPlayerIsJumping = false;

    void onTriggerEnter(grit::Collider& other) override;
    void onCollisionEnter(const grit::Collision& c) override;
    void onCollisionStay(const grit::Collision& c) override;

    bool isFractured() const { return IsFractured; }

    static void reflect(grit::TypeBuilder<DestructibleObject>& t) {
        using T = DestructibleObject;
        t.field("Strength", &T::Strength)
            .field("FracturedObject", &T::FracturedObject)
            .field("PositionOffset", &T::PositionOffset)
            .field("TimeToDestroy", &T::TimeToDestroy)
            .field("DoSlowmotionWhenDestroy", &T::DoSlowmotionWhenDestroy)
            .field("DoSlowmotionWhenPlayerIsJumping", &T::DoSlowmotionWhenPlayerIsJumping);
    }

  private:
    void startBreak();
    grit::Sequence breakSequence();
    void slowTime();

    [[maybe_unused]] int FireCount = 0;
    bool IsFractured = false;
};

}  // namespace game
