#pragma once
// A stand-in for an ad-mediation service: it reports what happens to its ads as event names
// (plain strings) to whoever listens, on the main thread at the start of a later frame than
// the report, never inside the call that posted it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/system.h"

namespace grit::ads {

class MediationRelay : public EngineSystem {
  public:
    using Listener = std::function<void(const std::string& event)>;
    using ListenerId = uint64_t;

    void initialize(std::string gameId, bool testMode);
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    ListenerId listen(Listener listener);
    /// False when no such listener exists.
    bool unlisten(ListenerId id);
    size_t listenerCount() const { return listeners_.size(); }

    /// Queues an event name for every listener (the mediated networks, or a test).
    void post(std::string event);
    /// Event names delivered so far.
    int delivered() const { return delivered_; }

    void beginFrame(Engine& engine) override;

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };
    struct Pending {
        std::string event;
        uint64_t notBefore;
    };
    std::vector<Entry> listeners_;
    std::vector<Pending> pending_;
    ListenerId nextId_ = 1;
    uint64_t frame_ = 0;
    int delivered_ = 0;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
};

}  // namespace grit::ads
