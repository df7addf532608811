#pragma once
// Shared set-up of the animation tests: an engine with the animation system reading assets
// from memory, a primitive humanoid, and small clip builders.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/manual_clock.h"

namespace grit::test {

struct AnimFixture {
    Engine engine;
    std::shared_ptr<std::map<std::string, std::string>> files =
        std::make_shared<std::map<std::string, std::string>>();
    AnimationSystem* system = nullptr;

    AnimFixture() {
        auto f = files;
        AnimationConfig animation;
        animation.reader = [f](const std::string& path) -> std::optional<std::string> {
            auto it = f->find(path);
            if (it == f->end()) return std::nullopt;
            return it->second;
        };
        system = &installAnimation(engine, animation);
    }

    void addFile(const std::string& path, const nlohmann::json& j) { (*files)[path] = j.dump(); }

    /// A clip of `length` seconds turning `bone` about x from 0 to `degrees` (linear keys).
    static nlohmann::json swingClip(const std::string& bone, float degrees, float length = 1,
                                    bool loop = true) {
        return {
            {"format", "gritline-clip"},
            {"length", length},
            {"loop", loop},
            {"bones", {{bone, {{"times", {0, length}}, {"euler", {{0, 0, 0}, {degrees, 0, 0}}}}}}}};
    }
    /// A clip holding `bone` at a fixed x angle.
    static nlohmann::json holdClip(const std::string& bone, float degrees, float length = 1,
                                   bool loop = true) {
        return {{"format", "gritline-clip"},
                {"length", length},
                {"loop", loop},
                {"bones", {{bone, {{"times", {0}}, {"euler", {{degrees, 0, 0}}}}}}}};
    }

    /// A character root with a humanoid skeleton and an animator on `controllerPath`.
    Animator& character(const std::string& controllerPath, const std::string& name = "Hero") {
        engine.beginBatch();
        SceneObject& root = engine.createObject(name);
        buildHumanoidSkeleton(engine, root);
        Animator& a = root.addComponent<Animator>();
        a.controller = controllerPath;
        engine.endBatch();
        return a;
    }

    /// Pitch (x angle, degrees, signed) of a bone's local rotation.
    static float pitchOf(SceneObject* bone) {
        float x = bone->localRotation().eulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
};

}  // namespace grit::test
