#pragma once
// Benchmarks of enemy agents in the depot (the patrol level) share this set-up: physics with
// the shipped layers, the navmesh baked from the level, animation and null audio, headless.
#include <memory>
#include <string>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/setup/engine_setup.h"
#include "game/registry.h"

namespace bench {

struct Depot {
    grit::ContentLibrary* content = nullptr;
    grit::NavWorld* nav = nullptr;
    /// The level's root, placed like the story level's group.
    grit::SceneObject* level = nullptr;
};

/// Installs the systems, instantiates the depot and bakes its navmesh; false with `error` set
/// when something is missing.
inline bool loadDepot(grit::Engine& engine, Depot& out, std::string& error) {
    const grit::EngineSystems systems = grit::setUpEngine(
        engine, {.parts = grit::kContentPart | grit::kPhysicsPart | grit::kNavPart |
                          grit::kAnimationPart | grit::kAudioPart});
    game::registerGameTypes(engine.types());
    grit::ContentLibrary& content = *systems.content;
    grit::NavWorld& nav = *systems.nav;
    grit::SceneObject& group = engine.createObject("Level_05");
    group.setPosition({-20, 0, -20});
    out.content = &content;
    out.nav = &nav;
    out.level = content.instantiate("templates/levels/level5_patrol.json", &group);
    if (!out.level || !nav.bakeScene(engine) || !nav.mesh()) {
        error = "the depot did not load or bake";
        return false;
    }
    return true;
}

/// A standing "Player"-tagged capsule on the player layer.
inline grit::SceneObject& addPlayerTarget(grit::Engine& engine, grit::Vec3 feet) {
    grit::SceneObject& player = engine.createObject("Player");
    player.setPosition(feet);
    player.setTag("Player");
    player.setLayer(8);
    auto& cap = player.addComponent<grit::CapsuleCollider>();
    cap.setRadius(0.3f);
    cap.setHeight(1.8f);
    cap.setCenter({0, 0.9f, 0});
    player.addComponent<grit::Body>().setKinematic(true);
    return player;
}

}  // namespace bench
