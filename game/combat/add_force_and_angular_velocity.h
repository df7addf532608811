#pragma once
// A one-shot push of the rigid body on the same object before its first frame: an impulse in
// the body's own axes and a set angular velocity, either as given or drawn at random.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace game {

class AddForceAndAngularVelocity : public grit::Component {
  public:
    /// Impulse (N·s) in the body's own axes.
    grit::Vec3 Force;
    /// Radians per second, world axes.
    grit::Vec3 AngularVelocity;
    /// Draw each component of Force uniformly in [-RandomForceRange, RandomForceRange].
    bool GenerateRandomForce = false;
    float RandomForceRange = 0;
    /// Draw each component of AngularVelocity likewise.
    bool GenerateRandomAngularVelocity = false;
    float RandomAngularVelocityRange = 0;

    void onFirstFrame() override;

    static void reflect(grit::TypeBuilder<AddForceAndAngularVelocity>& t) {
        using T = AddForceAndAngularVelocity;
        t.field("Force", &T::Force)
            .field("AngularVelocity", &T::AngularVelocity)
            .field("GenerateRandomForce", &T::GenerateRandomForce)
            .field("RandomForceRange", &T::RandomForceRange)
            .field("GenerateRandomAngularVelocity", &T::GenerateRandomAngularVelocity)
            .field("RandomAngularVelocityRange", &T::RandomAngularVelocityRange);
    }
};

}  // namespace game
