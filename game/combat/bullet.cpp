#include "game/combat/bullet.h"

#include "engine/assets/object_pools.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace game {

using grit::Quat;
using grit::Vec3;

namespace {

// The shortest turn of `from` onto `to`; none when there is no target direction.
Quat turnOnto(Vec3 from, Vec3 to) {
    if (to.lengthSquared() < 1e-10f || from.lengthSquared() < 1e-10f) return Quat{};
    return Quat::fromToRotation(from, to);
}

}  // namespace

bool Bullet::hasFinalPoint() const {
    return !grit::samePoint(FinalPoint, Vec3{});
}

void Bullet::onEnabled() {
    // Back from a pool: it flies again from its new pose (the weapon sets the aim point).
    prepared_ = false;
    spent_ = false;
}

void Bullet::onFirstFrame() {
    prepare();
}

void Bullet::prepare() {
    if (prepared_) return;
    prepared_ = true;
    grit::SceneObject& self = object();
    rb = self.getComponent<grit::Body>();
    grit::Body* b = rb.get();
    if (b) {
        b->setContinuousCollision(true);
        // Traced by a ray each step rather than simulated: cheap, and fast shots never tunnel.
        b->setCastMotion(true);
    }
    if (MovementType == BulletMovementType::Physics) {
        if (b) b->setVelocity(self.forward() * BulletVelocity);
    } else if (b) {
        b->setUseGravity(false);
        b->setVelocity({});
    }
    if (MovementType == BulletMovementType::Teleport && hasFinalPoint()) {
        self.setPosition(FinalPoint);
        engine().drawnPoses().snap(self);  // it jumps there: drawn there, not on the way
    }
}

void Bullet::onFixedStep() {
    if (!prepared_) prepare();
    grit::SceneObject& self = object();
    const float dt = engine().time().fixedDeltaTime;
    const bool aimed = hasFinalPoint();
    grit::Body* body = rb.get();
    // Moves through the body are traced, so whatever lies on the way is met.
    auto move = [&](Vec3 to) {
        if (body)
            body->moveTo(to);
        else
            self.setPosition(to);
    };
    if (MovementType == BulletMovementType::Calculated && aimed)
        move(grit::moveTowards(self.position(), FinalPoint, BulletVelocity * dt));
    if (!aimed) move(self.position() + self.forward() * (BulletVelocity * dt));
    // At the aim point: run on into the surface so the contact is reported there.
    if (grit::samePoint(self.position(), FinalPoint) && !isCallPending("DestroyBullet")) {
        callLater("DestroyBullet", 0.2);
        if (body) body->setVelocity(self.forward() * BulletVelocity);
    }
}

void Bullet::onCollisionEnter(const grit::Collision& c) {
    if (spent_ || !c.other) return;
    grit::SceneObject& hitObject = c.other->object();
    if (hitObject.compareTag("Bullet") || hitObject.compareTag("Player")) return;
    spent_ = true;
    grit::SceneObject& self = object();
    if (!hasFinalPoint()) FinalPoint = self.position();
    const Quat rotation = self.rotation();
    grit::Engine& e = engine();
    if (!DestroyBulletParticle.empty()) {
        const Quat r = turnOnto(self.forward(), DestroyBulletRotation) * rotation;
        if (grit::SceneObject* fx = grit::spawnPooled(e, DestroyBulletParticle, FinalPoint, r))
            grit::despawnPooled(*fx, 2);
    }
    if (MovementType != BulletMovementType::Physics && !BulletHole.empty()) {
        const Quat r = turnOnto(self.up(), DestroyBulletRotation) * rotation;
        if (grit::SceneObject* hole = grit::spawnPooled(e, BulletHole, FinalPoint, r)) {
            hole->translate(hole->up() * 0.001f);
            hole->setParent(&hitObject, true);
            grit::despawnPooled(*hole, 10);
        }
    }
    DestroyBullet();
}

void Bullet::DestroyBullet() {
    grit::despawnPooled(object());
}

void Bullet::reflect(grit::TypeBuilder<Bullet>& t) {
    using T = Bullet;
    t.field("BulletVelocity", &T::BulletVelocity)
        .field("DestroyBulletParticle", &T::DestroyBulletParticle)
        .field("BulletHole", &T::BulletHole)
        .field("bulletDamage", &T::bulletDamage)
        .field("DestroyBulletRotation", &T::DestroyBulletRotation)
        .field("MovementType", &T::MovementType)
        .field("FinalPoint", &T::FinalPoint)
        .field("shooter", &T::shooter)
        .method("DestroyBullet", &T::DestroyBullet);
}

}  // namespace game
