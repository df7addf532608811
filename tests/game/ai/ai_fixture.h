#pragma once
// Scene fixture for enemy agents: physics with the shipped layers, a navmesh baked from the
// fixture's static boxes, animation and null audio over the shipped content, agents built in
// code with stub state behaviours, and a "Player"-tagged target. Frames run on the manual clock.
#include <gtest/gtest.h>

#include <initializer_list>

#include <memory>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/setup/engine_setup.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"
#include "tests/support/solid_box.h"

namespace game::test {

using grit::Quat;
using grit::Vec3;
using State = VigilAI::State;

constexpr int kPlayerLayer = 8;
constexpr int kEnemyLayer = 9;
constexpr int kTerrainLayer = 14;
constexpr int kWallsLayer = 15;

/// A state behaviour that only counts how often it was switched on and off.
class StubBehaviour : public AIStateBehaviour {
  public:
    Slot role = Slot::None;
    int switchedOn = 0;
    int resets = 0;
    Slot slot() const override { return role; }
    void onEnabled() override { ++switchedOn; }

  protected:
    void resetBehaviour() override { ++resets; }
};

class AiScene : public ::testing::Test {
  protected:
    void SetUp() override {
        const grit::EngineSystems systems = grit::setUpEngine(
            engine, {.parts = grit::kContentPart | grit::kPhysicsPart | grit::kNavPart |
                              grit::kAnimationPart | grit::kAudioPart});
        registerGameTypes(engine.types());
        content = systems.content;
        physics = systems.physics;
        nav = systems.nav;
        engine.random().reseed(7);
    }

    grit::SceneObject& box(const char* name, Vec3 centre, Vec3 size, int layer = kTerrainLayer) {
        return grit::test::solidBox(engine, name, centre, size, layer);
    }
    /// 40 x 40 m of flat ground, top at y = 0.
    void ground() { box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
    void bake() { ASSERT_TRUE(nav->bakeScene(engine)); }

    /// A kinematic capsule tagged `tag` on the player layer (moving bodies stay out of the bake).
    grit::SceneObject& target(const char* name, Vec3 feet, const char* tag = "Player") {
        grit::SceneObject& o = engine.createObject(name);
        o.setPosition(feet);
        o.setTag(tag);
        o.setLayer(kPlayerLayer);
        auto& c = o.addComponent<grit::CapsuleCollider>();
        c.setRadius(0.3f);
        c.setHeight(1.8f);
        c.setCenter({0, 0.9f, 0});
        o.addComponent<grit::Body>().setKinematic(true);
        return o;
    }

    /// An agent at `feet` facing `yaw` degrees, hostile to "Player", starting in normal; its
    /// stub behaviours fill the agent's slots.
    VigilAI& agent(const char* name, Vec3 feet, float yaw = 0, bool withBehaviours = true) {
        grit::SceneObject& o = engine.createObject(name);
        o.setPositionAndRotation(feet, Quat::euler(0, yaw, 0));
        o.setTag("Enemy");
        o.setLayer(kEnemyLayer);
        VigilAI& ai = o.addComponent<VigilAI>();
        ai.useNormalStateOnAwake = true;
        ai.warnEmptyBehavioursOnStart = false;
        ai.vision.hostileTags = {"Player"};
        ai.vision.hostileAndAlertLayers = 1u << kPlayerLayer;
        ai.vision.pulseRate = 0;
        o.addComponent<grit::NavAgent>();
        if (withBehaviours) {
            using S = AIStateBehaviour::Slot;
            for (S s : {S::Normal, S::Alert, S::Attack, S::GoingToCover, S::Surprised,
                        S::Distracted, S::Hit})
                o.addComponent<StubBehaviour>().role = s;
        }
        return ai;
    }
    StubBehaviour* stub(VigilAI& ai, AIStateBehaviour::Slot s) {
        std::vector<StubBehaviour*> all;
        ai.object().getComponents(all);
        for (StubBehaviour* b : all)
            if (b->role == s) return b;
        return nullptr;
    }
    /// The stub behaviours switched on.
    std::vector<StubBehaviour*> enabledStubs(VigilAI& ai) {
        std::vector<StubBehaviour*> all, on;
        ai.object().getComponents(all);
        for (StubBehaviour* b : all)
            if (b->enabled()) on.push_back(b);
        return on;
    }

    void step(int frames = 1) { grit::test::stepFrames(engine, frames); }
    /// Ends a row of a table test: the row's objects (null ones skipped) are destroyed, then a
    /// frame, so that the next row starts without them.
    void clearRow(std::initializer_list<grit::SceneObject*> objects) {
        for (grit::SceneObject* o : objects)
            if (o) engine.destroy(*o);
        step();
    }
    void seconds(double s) { grit::test::stepSeconds(engine, s); }

    grit::Engine engine;
    grit::ContentLibrary* content = nullptr;
    grit::PhysicsWorld* physics = nullptr;
    grit::NavWorld* nav = nullptr;
};

}  // namespace game::test
