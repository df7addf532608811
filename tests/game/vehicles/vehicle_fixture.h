#pragma once
// Scene fixture for vehicles: the player fixture's engine, with a car and a motorcycle rig
// built in code (the controller's default values), and the mission banners of a UI manager.
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "game/flow/ui_manager.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {

constexpr int kVehicleLayer = 10;
constexpr int kTriggerLayer = 16;
/// Default, Terrain and Walls.
constexpr uint32_t kGroundMask = (1u << 0) | (1u << kTerrain) | (1u << kWalls);

class VehicleScene : public PlayerScene {
  protected:
    struct Rig {
        grit::SceneObject* root = nullptr;
        Vehicle* vehicle = nullptr;
        grit::Body* body = nullptr;
        std::vector<grit::WheelCollider*> wheels;
        grit::SceneObject* area = nullptr;
    };

    grit::SceneObject& child(grit::SceneObject& parent, const char* name, Vec3 local) {
        grit::SceneObject& o = engine.createObject(name, &parent);
        o.setLocalPosition(local);
        return o;
    }

    grit::WheelCollider& wheel(Rig& rig, const char* name, Vec3 local, float radius) {
        grit::SceneObject& o = child(*rig.root, name, local);
        auto& w = o.addComponent<grit::WheelCollider>();
        w.radius = radius;
        rig.wheels.push_back(&w);
        rig.vehicle->WheelColliders.push_back(&w);
        rig.vehicle->Wheels.push_back(&child(*rig.root, "Model", local));
        return w;
    }

    /// The parts every rig has: body, hull, centre of mass, seat, entry area.
    Rig rig(const char* name, Vec3 at, float mass, Vec3 hull, Quat rotation) {
        Rig r;
        r.root = &engine.createObject(name);
        r.root->setPositionAndRotation(at, rotation);
        r.root->setTag("Vehicle");
        r.root->setLayer(kVehicleLayer);
        r.body = &r.root->addComponent<grit::Body>();
        r.body->setMass(mass);
        r.body->setAngularDrag(0.5f);
        auto& box = r.root->addComponent<grit::BoxCollider>();
        box.setSize(hull);
        box.setCenter({0, hull.y * 0.5f + 0.25f, 0});
        r.vehicle = &r.root->addComponent<Vehicle>();
        r.vehicle->WhatIsGround = kGroundMask;
        r.vehicle->CenterOfMassPosition = &child(*r.root, "CenterOfMass", {0, 0.4f, 0});
        r.vehicle->PlayerLocation = &child(*r.root, "Seat", {-0.4f, 0.35f, 0});
        grit::SceneObject& area = child(*r.root, "Area", {0, 0.8f, 0});
        area.setTag("VehicleArea");
        area.setLayer(kTriggerLayer);
        auto& areaBox = area.addComponent<grit::BoxCollider>();
        areaBox.setSize({hull.x + 3, 2, hull.z + 1});
        areaBox.setTrigger(true);
        r.area = &area;
        return r;
    }

    /// A 1200 kg car with default controller values; its root settles about 0.35 m up.
    Rig car(Vec3 at = {0, 0.4f, 0}, Quat rotation = {}) {
        Rig r = rig("Car", at, 1200, {1.8f, 0.7f, 4.0f}, rotation);
        r.vehicle->TypeOfVehicle = Vehicle::VehicleType::Car;
        for (auto [name, local] :
             {std::pair{"FL", Vec3{-0.8f, 0.3f, 1.4f}}, std::pair{"FR", Vec3{0.8f, 0.3f, 1.4f}},
              std::pair{"RL", Vec3{-0.8f, 0.3f, -1.4f}}, std::pair{"RR", Vec3{0.8f, 0.3f, -1.4f}}})
            wheel(r, name, local, 0.35f);
        return r;
    }

    /// A 220 kg motorcycle with its pivot and lean object.
    Rig bike(Vec3 at = {0, 0.4f, 0}, Quat rotation = {}) {
        Rig r = rig("Bike", at, 220, {0.4f, 0.6f, 1.6f}, rotation);
        r.vehicle->TypeOfVehicle = Vehicle::VehicleType::Motorcycle;
        for (auto [name, local] :
             {std::pair{"Front", Vec3{0, 0.3f, 0.75f}}, std::pair{"Rear", Vec3{0, 0.3f, -0.75f}}}) {
            grit::WheelCollider& w = wheel(r, name, local, 0.32f);
            w.spring = 20000;
            w.damper = 2000;
        }
        grit::SceneObject& pivot = child(*r.root, "Pivot", {});
        r.vehicle->MotorcycleBodyPivot = &pivot;
        r.vehicle->MotorcycleRotZ = &child(pivot, "RotZ", {});
        return r;
    }

    /// Input straight into the controller (as an AI driver gives it).
    static void drive(Vehicle& v, float throttle, float steer = 0, bool handbrake = false,
                      float brake = 0) {
        v.ExternalInput = true;
        v.SetInput({throttle, brake, steer, handbrake});
    }

    /// A UI manager with the three vehicle-mission panels, all off.
    UIManager& missionScreens() {
        grit::SceneObject& o = engine.createObject("UIManager");
        UIManager& ui = o.addComponent<UIManager>();
        for (auto [field, name] :
             {std::pair{&UIManager::complete, "Complete"}, std::pair{&UIManager::failed, "Failed"},
              std::pair{&UIManager::popup, "Popup"}}) {
            grit::SceneObject& panel = engine.createObject(name, &o);
            panel.setActive(false);
            ui.*field = &panel;
        }
        return ui;
    }

    /// Roll in degrees, signed.
    static float roll(const grit::SceneObject& o) {
        const float z = o.rotation().eulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

}  // namespace game::test
