#pragma once
// Where scenes come from. A load is prepared (parsed and validated) first; only a prepared
// scene replaces the current one, so a bad file leaves the running scene intact.
#include <memory>
#include <string>

namespace grit {

class Engine;

class PreparedScene {
public:
    virtual ~PreparedScene() = default;
    /// Creates the scene's objects inside an engine batch (no hooks run until it closes).
    virtual void instantiate(Engine& engine) = 0;
};

class SceneProvider {
public:
    virtual ~SceneProvider() = default;
    /// The scene of that name, or null with `error` set.
    virtual std::unique_ptr<PreparedScene> prepare(const std::string& name,
                                                   std::string& error) = 0;
};

}  // namespace grit
