#pragma once
// The flow fixture's gameplay scene with physics (the shipped layers) and input: trigger volumes
// are boxes, entrants kinematic bodies with a tag, and contacts are injected, so each test
// decides exactly who enters and leaves when. Extra scene content is added per test.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/input/input_system.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/setup/engine_setup.h"
#include "tests/game/flow/flow_fixture.h"

namespace game::test {

class LevelScene : public FlowTest {
  protected:
    void SetUp() override {
        // The content library (templates, physics settings) stays; the flow fixture's scenes
        // built in code then take over as the scene provider.
        const grit::EngineSystems systems = grit::setUpEngine(
            engine, {.parts = grit::kContentPart | grit::kInputPart | grit::kPhysicsPart |
                              grit::kAudioPart});
        content = systems.content;
        physics = systems.physics;
        input = systems.input;
        FlowTest::SetUp();
        auto plain = scenes->builders["GamePlay"];
        scenes->builders["GamePlay"] = [this, plain](grit::Engine& e) {
            plain(e);
            if (extra) extra(e);
        };
    }

    /// Loads the gameplay scene at `level` (the flow fixture's handler, counters and prompt).
    void play(int level) {
        GameManager::ensure(engine).Level_Selected = level;
        ASSERT_TRUE(engine.loadNow("GamePlay"));
        frames(1);
    }

    /// A trigger box of 2 m on a static object.
    grit::BoxCollider& volume(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = make(engine, name, parent);
        o.setLayer(16);
        auto& box = o.addComponent<grit::BoxCollider>();
        box.setSize({2, 2, 2});
        box.setTrigger(true);
        return box;
    }

    /// A kinematic body tagged `tag` with `colliders` box colliders (the first on the object
    /// itself, the others on untagged children: a car's body and wheels). Each stands far from
    /// the volumes and from the others, so only injected contacts reach them.
    std::vector<grit::Collider*> entrant(const std::string& name, const std::string& tag,
                                         int colliders = 1) {
        SceneObject& o = make(engine, name);
        o.setPosition({100.0f + 10.0f * static_cast<float>(++entrants_), 0, 100});
        o.setTag(tag);
        o.addComponent<grit::Body>().setKinematic(true);
        std::vector<grit::Collider*> out{&o.addComponent<grit::BoxCollider>()};
        for (int i = 1; i < colliders; ++i)
            out.push_back(&make(engine, name + "Part" + std::to_string(i), &o)
                               .addComponent<grit::BoxCollider>());
        return out;
    }

    void enter(grit::Collider& volume, const std::vector<grit::Collider*>& who) {
        for (grit::Collider* c : who)
            physics->injectTriggerEnter(volume, *c);
    }
    void leave(grit::Collider& volume, const std::vector<grit::Collider*>& who) {
        for (grit::Collider* c : who)
            physics->injectTriggerExit(volume, *c);
    }
    void press(grit::input::Key k) {
        using grit::input::EventType;
        using grit::input::InputEvent;
        input->queue(InputEvent::key(EventType::KeyDown, k));
        input->queue(InputEvent::key(EventType::KeyUp, k));
    }

    std::string prompt() const { return widgets::text(promptText); }
    GamePlayHandler& handler() const { return *GamePlayHandler::Instance.get(); }
    Check_Levels& checks() const { return *Check_Levels::Instance.get(); }

    /// Extra content built into every gameplay scene after the fixture's own.
    std::function<void(grit::Engine&)> extra;
    grit::ContentLibrary* content = nullptr;
    grit::PhysicsWorld* physics = nullptr;
    grit::input::InputSystem* input = nullptr;

  private:
    int entrants_ = 0;
};

}  // namespace game::test
