#pragma once
// The base of every behaviour. The engine calls the hooks a type overrides, at the moments of
// the frame; sequences and delayed calls are owned by the component that started them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/sequence.h"

namespace grit {

class Engine;
class SceneObject;
class Collider;
struct Collision;
struct TypeInfo;
struct SequenceRecord;

class Component : public HandleTarget {
public:
    Component() = default;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;
    const TypeInfo& type() const { return *type_; }

    /// Own enabled flag.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, on an object active in the hierarchy, and not destroyed.
    bool isLive() const { return live_; }

    // Moments the engine calls. Override only the ones needed.
    /// Once, when the object is first active in the hierarchy.
    virtual void onCreated() {}
    virtual void onEnabled() {}
    /// Once, before the first frame or fixed step the component takes part in.
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    virtual void onFixedStep() {}
    /// After the animation pass evaluated, when root motion is handed over.
    virtual void onRootMotion() {}
    virtual void onIkPass(int layer) { (void)layer; }
    /// After every frame update (camera rigs).
    virtual void onLateFrame() {}
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerStay(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    virtual void onCollisionEnter(const Collision& c) { (void)c; }
    virtual void onCollisionStay(const Collision& c) { (void)c; }
    virtual void onDisabled() {}
    virtual void onDestroyed() {}

    // Timed sequences.
    /// Starts a sequence; it runs at once up to its first wait.
    void startSequence(Sequence sequence, std::string name = {});
    void stopSequences();
    void stopSequences(std::string_view name);
    int runningSequences() const { return static_cast<int>(sequences_.size()); }

    // Delayed calls by method name (scaled time). They survive switching off.
    void callLater(std::string_view method, double delay);
    /// First call after `delay`, then every `rate` seconds.
    void callRepeating(std::string_view method, double delay, double rate);
    bool isCallPending(std::string_view method) const;
    bool isAnyCallPending() const;
    void cancelCalls(std::string_view method);
    void cancelAllCalls();

    uint64_t id() const { return id_; }

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t id_ = 0;
    uint64_t enabledFrame_ = 0;
    std::vector<SequenceRecord*> sequences_;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    uint8_t listed_ = 0;  // hook lists this component currently sits in
};

}  // namespace grit
