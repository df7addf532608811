#pragma once
// Scene fixture for the player: the engine's input, physics, animation and null audio over the
// shipped content, the player template and small pieces of level built in code. Frames run on
// the manual clock; input is fed as platform events.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/register.h"
#include "game/common/time_scale.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/input/orra_input_system.h"
#include "game/player/third_person_controller.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"

namespace game::test {

using grit::Quat;
using grit::Vec3;
using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

constexpr int kTerrain = 14;
constexpr int kWalls = 15;

class PlayerScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shipped scenes carry the HUD's canvas: its types are registered, no UI runs.
        const grit::EngineSystems systems = grit::setUpEngine(
            engine, {.parts = grit::kContentPart | grit::kInputPart | grit::kPhysicsPart |
                              grit::kAnimationPart | grit::kAudioPart});
        registerGameTypes(engine.types());
        input = systems.input;
        content = systems.content;
        world = systems.physics;
    }

    /// Removes every object (between the cases of a table); the systems stay.
    void clearScene() {
        for (const auto& o : engine.objects())
            if (!o->parent()) engine.destroy(*o);
        step();
        player = nullptr;
        cam = nullptr;
    }

    /// A static box on the terrain (or walls) layer, its top face at `top` when not rotated.
    grit::SceneObject& box(const char* name, Vec3 centre, Vec3 size, int layer = kTerrain,
                           Quat rotation = {}, const char* tag = "Concrete") {
        grit::SceneObject& o = engine.createObject(name);
        o.setPositionAndRotation(centre, rotation);
        o.setLocalScale(size);
        o.setLayer(layer);
        o.setTag(tag);
        o.addComponent<grit::BoxCollider>();
        return o;
    }
    void flatGround(const char* tag = "Concrete") {
        box("Ground", {0, -0.5f, 0}, {80, 1, 80}, kTerrain, {}, tag);
    }
    /// The shipped player rig at `position`, facing +z; settles for a few frames.
    ThirdPersonController& spawnPlayer(Vec3 position = {}, int settleFrames = 8) {
        grit::SceneObject* rig = content->instantiate("templates/player.json", position, Quat{});
        EXPECT_NE(rig, nullptr);
        player = engine.findFirst<ThirdPersonController>();
        cam = engine.findFirst<CamPivotController>();
        EXPECT_NE(player, nullptr);
        grit::test::stepFrames(engine, settleFrames);
        return *player;
    }

    void keyDown(Key k) { input->queue(InputEvent::key(EventType::KeyDown, k)); }
    void keyUp(Key k) { input->queue(InputEvent::key(EventType::KeyUp, k)); }
    void tap(Key k) {
        keyDown(k);
        step();
        keyUp(k);
    }
    void step(int frames = 1) { grit::test::stepFrames(engine, frames); }
    void seconds(double s) { grit::test::stepSeconds(engine, s); }

    Vec3 position() const { return player->object().position(); }
    grit::Body& body() const { return *player->object().getComponent<grit::Body>(); }
    float horizontalSpeed() const {
        const Vec3 v = body().velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }

    grit::Engine engine;
    grit::input::InputSystem* input = nullptr;
    grit::ContentLibrary* content = nullptr;
    grit::PhysicsWorld* world = nullptr;
    ThirdPersonController* player = nullptr;
    CamPivotController* cam = nullptr;
};

}  // namespace game::test
