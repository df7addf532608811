#pragma once
// The running world: scene objects, the frame, time, sequences, delayed calls, scene loads.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/drawn_poses.h"
#include "engine/core/random.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/scene_provider.h"
#include "engine/core/system.h"
#include "engine/core/time.h"

namespace grit {

struct SequenceRecord {
    Sequence::Handle handle;
    Component* owner = nullptr;
    std::string name;
    uint64_t readyFrame = 0;  // earliest frame the current wait may end
    double wakeAt = 0;
    bool running = false;
    bool dead = false;
};

struct EngineConfig {
    uint64_t seed = 1;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TypeRegistry& types() { return types_; }
    FrameTime& time() { return time_; }
    const FrameTime& time() const { return time_; }
    Random& random() { return random_; }
    /// Where moving objects are drawn between fixed steps (the renderer reads it).
    DrawnPoses& drawnPoses() { return drawnPoses_; }
    const DrawnPoses& drawnPoses() const { return drawnPoses_; }
    void setTimeScale(float scale);

    // Objects.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Deferred to the end of the current fixed step or frame; with a delay, scheduled.
    void destroy(SceneObject& object, double delay = 0);
    void destroy(Component& component);
    /// Objects in scene order (creation order), including inactive ones.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    size_t objectCount() const { return objects_.size(); }

    // Lookups; active objects only unless asked.
    template <class T>
    T* findFirst(bool includeInactive = false) const;
    template <class T>
    void findAll(std::vector<T*>& out, bool includeInactive = false) const;
    SceneObject* findByName(std::string_view name, bool includeInactive = false) const;
    SceneObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;

    // Building: objects created inside a batch get their hooks when the batch closes.
    void beginBatch();
    void endBatch();

    // The frame.
    /// Runs one frame of `unscaledDt` real seconds.
    void step(double unscaledDt);
    uint64_t frame() const { return time_.frameCount; }

    // Scenes.
    void setSceneProvider(std::unique_ptr<SceneProvider> provider);
    SceneProvider* sceneProvider() const { return provider_.get(); }
    /// Loads at the end of the frame; the last request of a frame wins.
    void requestLoad(std::string sceneName);
    const std::string& pendingLoad() const { return pendingLoad_; }
    /// Loads at once (outside a frame: start-up and tests). False when the scene failed.
    bool loadNow(const std::string& sceneName);
    const std::string& activeSceneName() const { return activeScene_; }
    int loadCount() const { return loadCount_; }
    /// True while a load (or the engine going away) switches off and destroys the old objects.
    bool unloadingScene() const { return unloading_; }

    // Systems.
    template <class S>
    S& addSystem(std::unique_ptr<S> system);
    template <class S>
    S* system() const;

    /// Services any code may reach through the engine (store, clocks, audio device...).
    template <class S>
    S& provide(std::shared_ptr<S> service);
    template <class S>
    S* service() const;

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Used by Component and SceneObject.
    void componentLivenessChanged(Component& c);
    void runSequenceStart(Component& owner, Sequence sequence, std::string name);
    void stopSequences(Component& owner, std::string_view name, bool all);
    void scheduleCall(Component& owner, std::string_view method, double delay, double rate);
    bool isCallPending(const Component& owner, std::string_view method) const;
    void cancelCalls(const Component& owner, std::string_view method, bool all);
    void refreshLiveness(SceneObject& object);
    bool inBatch() const { return batchDepth_ > 0; }
    /// Counts pose and layer changes of every object: an unchanged value means nothing moved
    /// (physics skips its transform scan on it).
    uint64_t poseEpoch() const { return poseEpoch_; }
    void notePoseChange() { ++poseEpoch_; }
    uint64_t nextComponentId() { return ++lastComponentId_; }

  private:
    struct DelayedCall {
        Ref<Component> owner;
        std::string method;
        double due;
        double rate;  // < 0: once
        uint64_t order;
    };
    struct ScheduledDestroy {
        Ref<SceneObject> object;
        double due;
    };
    struct HookList {
        uint32_t bit;
        std::vector<Component*> items;
        std::vector<Component*> incoming;
        bool dirty = false;
    };

    void runFixedStep(float dt);
    void runHookList(HookList& list, void (Component::*hook)(), bool requireStarted);
    void flushStarts(bool all);
    void resumeSequences(bool endOfFrame);
    bool resumeOne(SequenceRecord& r);
    void runDelayedCalls();
    void runScheduledDestroys();
    void flushDestroys();
    void retireComponent(Component& c);
    void killSequence(SequenceRecord& r);
    void collectSubtree(SceneObject& object, std::vector<SceneObject*>& out);
    void compactHookLists();
    bool performLoad(const std::string& name);
    void unloadScene();
    void listComponent(Component& c);
    void compactSequences();

    TypeRegistry types_;
    FrameTime time_;
    Random random_;
    DrawnPoses drawnPoses_;
    double accumulator_ = 0;
    uint64_t lastObjectId_ = 0;
    uint64_t lastComponentId_ = 0;
    uint64_t callOrder_ = 0;
    uint64_t poseEpoch_ = 0;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> pendingDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    std::vector<ScheduledDestroy> scheduledDestroys_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Component*> batchWake_;
    std::vector<SceneObject*> batchObjects_;
    std::deque<std::vector<SceneObject*>> livenessScratch_;  // one list per nesting level
    size_t livenessDepth_ = 0;
    HookList frameList_{kHookFrame, {}, {}};
    HookList fixedList_{kHookFixedStep, {}, {}};
    HookList lateList_{kHookLateFrame, {}, {}};
    std::vector<std::unique_ptr<SequenceRecord>> sequences_;
    std::vector<DelayedCall> calls_;
    bool sequencesDirty_ = false;
    bool inEndOfFrame_ = false;
    int batchDepth_ = 0;
    int iterating_ = 0;
    std::unique_ptr<SceneProvider> provider_;
    std::string pendingLoad_;
    std::string activeScene_;
    int loadCount_ = 0;
    bool quitRequested_ = false;
    bool unloading_ = false;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemByType_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace grit

#include "engine/core/engine_impl.h"
