#pragma once
// Props that keep turning. Rotate1 turns about its own axes on real time, so it spins on
// through a pause; OrraTPSAutoRotator turns on game time about world or own axes.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace game {

class Rotate1 : public grit::Component {
  public:
    int speed = 0;
    /// Degrees per second per unit of speed, about the object's own axes.
    grit::Vec3 Vector3;
    void onFrame() override;
    static void reflect(grit::TypeBuilder<Rotate1>& t) {
        t.field("speed", &Rotate1::speed).field("Vector3", &Rotate1::Vector3);
    }
};

class OrraTPSAutoRotator : public grit::Component {
  public:
    /// The axes turned about.
    enum class RotationSpace : int32_t { World = 0, Self = 1 };
    float Speed = 1;
    /// Degrees per second per unit of Speed.
    grit::Vec3 RotateAxis;
    RotationSpace Space = RotationSpace::World;
    void onFrame() override;
    static void reflect(grit::TypeBuilder<OrraTPSAutoRotator>& t) {
        t.field("Speed", &OrraTPSAutoRotator::Speed)
            .field("RotateAxis", &OrraTPSAutoRotator::RotateAxis)
            .field("Space", &OrraTPSAutoRotator::Space);
    }
};

}  // namespace game
