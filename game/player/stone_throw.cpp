#include "game/player/stone_throw.h"

#include "engine/core/engine.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/input/orra_input.h"
#include "game/player/third_person_controller.h"
#include "game/player/thrown_stone.h"

namespace game {

using grit::Vec3;

namespace {
// Stones fly on the ragdoll layer, which meets the world but not characters: a stone passes
// the thrower and the guards and lands on the ground or a wall.
constexpr int kStoneLayer = 13;
constexpr float kStoneSize = 0.14f;
}  // namespace

void StoneThrow::onFirstFrame() {
    player = object().getComponent<ThirdPersonController>();
}

void StoneThrow::onFrame() {
    if (OrraInput::GetButtonDown(OrraInput::Buttons::PickupButton)) Throw();
}

bool StoneThrow::canThrow() const {
    const ThirdPersonController* p = player.get();
    // The button also picks weapons up and gets into cars: those come first.
    return p && !p->IsDead && !p->IsDriving && !p->IsArmed && p->WeaponID < 0 &&
           !p->ToEnterVehicle && !p->ToPickupWeapon &&
           engine().time().time - lastThrow_ >= cooldown;
}

bool StoneThrow::Throw() {
    if (!canThrow()) return false;
    lastThrow_ = engine().time().time;
    ++thrown_;
    const grit::SceneObject& self = object();
    Vec3 aim = self.forward();
    if (const grit::SceneObject* rig = self.parent())
        if (const auto* cam = rig->getComponentInChildren<grit::render::Camera>())
            aim = cam->object().forward();
    grit::SceneObject& stone = engine().createObject("Stone");
    stone.setLayer(kStoneLayer);
    stone.setLocalScale({kStoneSize, kStoneSize, kStoneSize});
    stone.setPosition(self.position() + Vec3{0, 1.5f, 0} + aim * 0.6f);
    auto& r = stone.addComponent<grit::render::MeshRenderer>();
    r.mesh = "sphere";
    r.color = {0.42f, 0.4f, 0.37f, 1};
    stone.addComponent<grit::SphereCollider>().setRadius(0.5f);
    auto& body = stone.addComponent<grit::Body>();
    body.setMass(0.3f);
    body.setContinuousCollision(true);
    body.setVelocity(aim * throwSpeed + Vec3{0, liftSpeed, 0});
    stone.addComponent<ThrownStone>().noiseRadius = noiseRadius;
    return true;
}

}  // namespace game
