#pragma once
// Reusable template instances. Short-lived objects (projectiles, impact effects, decals,
// cartridge cases) are handed back switched off instead of being destroyed, and the next spawn
// of the same template switches one on again at its new pose, so a steady fight creates and
// frees no objects. A handed-back object has its delayed calls cancelled (switching it off ends
// its sequences); its components start afresh in their "when enabled" moment. Install after the
// physics, so objects handed back in a step's contact callbacks go at the end of that step.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/system.h"

namespace grit {

/// Marks an object that belongs to a pool.
class PoolMember : public Component {
  public:
    int pool = -1;
    /// Counts the object's spawns, so a timed hand-back meant for an earlier use is dropped.
    uint32_t lease = 0;
    bool free = false;
};

class ObjectPools : public EngineSystem {
  public:
    explicit ObjectPools(Engine& engine) : engine_(engine) {}

    /// An active instance of the template at the world pose (under `parent` when given): a free
    /// one when the pool has one, else a new one. Null when the template cannot be made.
    SceneObject* spawn(const std::string& templatePath, Vec3 position, Quat rotation,
                       SceneObject* parent = nullptr);
    /// Makes switched-off instances until the pool holds `count` free ones.
    void warm(const std::string& templatePath, int count);
    /// Hands a pooled object back at the end of the current fixed step or frame, or after
    /// `delay` seconds of scaled time. An object of no pool is destroyed instead.
    void despawn(SceneObject& object, double delay = 0);

    int freeCount(const std::string& templatePath) const;
    /// Instances made by the pools so far.
    int createdCount() const { return created_; }

    void fixedStep(Engine&, float) override { returnDue(false); }
    void endFrame(Engine&) override { returnDue(true); }
    void sceneLoaded(Engine&) override;

  private:
    struct Pool {
        std::string path;
        std::vector<Ref<SceneObject>> free;
    };
    struct Return {
        Ref<SceneObject> object;
        uint32_t lease = 0;
        double due = 0;  // scaled time; 0 at the next chance
    };
    Pool& poolFor(const std::string& templatePath, int& index);
    void returnDue(bool timedToo);
    void handBack(SceneObject& object, PoolMember& member);

    Engine& engine_;
    std::vector<Pool> pools_;
    std::unordered_map<std::string, int> byPath_;
    std::vector<Return> returns_;
    std::vector<SceneObject*> scratch_;
    int created_ = 0;
};

/// Adds the pools to the engine (once; later calls give the same ones).
ObjectPools& installPools(Engine& engine);
/// From the engine's pools when it has them, else a fresh instance of the template.
SceneObject* spawnPooled(Engine& engine, const std::string& templatePath, Vec3 position,
                         Quat rotation, SceneObject* parent = nullptr);
/// Back to its pool, or destroyed when it has none, after `delay` seconds.
void despawnPooled(SceneObject& object, double delay = 0);

}  // namespace grit
