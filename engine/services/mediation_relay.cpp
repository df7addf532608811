// The mediation relay: queueing ad events and handing them to listeners a frame later.
#include "engine/services/mediation_relay.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"

namespace grit::ads {

void MediationRelay::initialize(std::string gameId, bool testMode) {
    gameId_ = std::move(gameId);
    testMode_ = testMode;
    initialized_ = true;
}

// Ids count up and are not handed out again, so an old id cannot remove a newer listener.
MediationRelay::ListenerId MediationRelay::listen(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

bool MediationRelay::unlisten(ListenerId id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Entry& e) { return e.id == id; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void MediationRelay::post(std::string event) {
    // An event posted during frame 10 waits for frame 11. One posted by a listener waits too,
    // because beginFrame() updates frame_ before delivering.
    pending_.push_back({std::move(event), frame_ + 1});
}

void MediationRelay::beginFrame(Engine& engine) {
    frame_ = engine.frame();
    std::vector<Pending> due;
    // Waiting events move to the front and due ones to the back, both in posting order. The due
    // ones leave the queue before delivery, so listeners can post without disturbing the loop.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [&](const Pending& p) { return p.notBefore > frame_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    for (const Pending& p : due) {
        ++delivered_;
        // A copy: a listener may stop listening, or add another, while it hears the event.
        const std::vector<Entry> listeners = listeners_;
        for (const Entry& e : listeners) {
            // A listener removed earlier in this round is skipped; one added now hears the next
            // event.
            const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                           [&](const Entry& l) { return l.id == e.id; });
            if (still && e.fn) e.fn(p.event);
        }
    }
}

}  // namespace grit::ads
