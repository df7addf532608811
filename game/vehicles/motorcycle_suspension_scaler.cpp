/*
 * Fits a strut to its wheel once per late frame, in three steps that can each be switched off or
 * left unlinked: aim, stretch, then place the wheel model. The order matters, because the last
 * step uses the z scale the stretch has just set.
 */
#include "game/vehicles/motorcycle_suspension_scaler.h"

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/physics/wheel_collider.h"

namespace game {

using grit::Quat;
using grit::Vec3;

void MotorcycleSuspensionScaler::onLateFrame() {
    grit::SceneObject* wheel = WheelTarget.get();
    if (!wheel) return;
    grit::SceneObject& strut = object();

    if (LookAt) {
        // The two directions are exact opposites, height offset included, so InvertLookAt only
        // swaps which end of the strut faces the wheel.
        const Vec3 d = InvertLookAt
                           ? wheel->position() - strut.position() + strut.up() * HeightOffset
                           : strut.position() - wheel->position() - strut.up() * HeightOffset;
        const Vec3 up = strut.parent() ? strut.parent()->up() : Vec3::up();
        strut.setRotation(Quat::lookRotation(d, up));
        const Vec3 e = strut.localRotation().eulerAngles();
        // Drops the turn about the parent's y axis, so the strut tilts but does not swivel.
        strut.setLocalRotation(Quat::euler(e.x, 0, e.z));
    }

    if (Scale) {
        const float s = grit::distance(strut.position(), wheel->position()) * LenghtOffset;
        // At or past the limit the last accepted scale stays; it is not set to MaxDistance itself.
        if (MaxDistance == 0 || s < MaxDistance) {
            const Vec3 ls = strut.localScale();
            strut.setLocalScale({ls.x, ls.y, s});
        }
    }

    const grit::WheelCollider* collider = WheelColliderTarget.get();
    const grit::SceneObject* bar = HandleBarForwardDirection.get();
    if (collider && bar) {
        Vec3 p;
        Quat r;
        collider->worldPose(p, r);
        const Vec3 f = bar->forward();
        // The net shift is Offset × (1 − z scale) along f: with 0.1 and a scale of 1.5 the wheel
        // sits 0.05 behind the collider's pose.
        wheel->setPosition(p - f * (Offset * strut.localScale().z) + f * Offset);
    }
}

void MotorcycleSuspensionScaler::reflect(grit::TypeBuilder<MotorcycleSuspensionScaler>& t) {
    using T = MotorcycleSuspensionScaler;
    t.field("WheelTarget", &T::WheelTarget)
        .field("Scale", &T::Scale)
        .field("LenghtOffset", &T::LenghtOffset)
        .field("MaxDistance", &T::MaxDistance)
        .field("LookAt", &T::LookAt)
        .field("InvertLookAt", &T::InvertLookAt)
        .field("HeightOffset", &T::HeightOffset)
        .field("WheelColliderTarget", &T::WheelColliderTarget)
        .field("HandleBarForwardDirection", &T::HandleBarForwardDirection)
        .field("Offset", &T::Offset);
}

}  // namespace game
