// The engine: objects and their lifecycle, the frame and its phases, time, and scene loads.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/log.h"

namespace grit {

// Owns the objects and drives them through frames. step() advances time, runs fixed steps, frame
// hooks, sequences, delayed calls and systems, then destroys and loads. Hooks may create, switch
// or destroy things while lists are being walked, so changes go through queues: new hook entries
// wait in `incoming`, first-frame calls in pendingStarts_, and destroyed objects stay in memory
// until flushDestroys. componentLivenessChanged decides when a component is created, enabled or
// disabled, and runHookList and flushStarts rely on the flags it sets. Hook lists hold raw
// pointers, so they must be compacted before components are freed.
Engine::Engine(EngineConfig config) : random_(config.seed) {}

// Destroying the roots takes their children along, and the hooks still run with systems and
// services in place. Services are released last, so a system's destructor can still use one.
Engine::~Engine() {
    unloading_ = true;
    for (auto& o : objects_)
        if (!o->parent()) destroy(*o);
    flushDestroys();
    for (auto& r : sequences_)
        if (!r->dead) killSequence(*r);
    sequences_.clear();
    systemByType_.clear();
    while (!systems_.empty())
        systems_.pop_back();  // newest first
    services_.clear();
}

// A negative scale becomes 0, which stops scaled time and with it the fixed steps, while frames
// and unscaled waits go on.
void Engine::setTimeScale(float scale) {
    if (!std::isfinite(scale)) {
        log::warning("Ignored a non-finite time scale");
        return;
    }
    time_.timeScale = std::max(0.0f, scale);
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> owned(new SceneObject());
    SceneObject& o = *owned;
    o.engine_ = this;
    o.id_ = ++lastObjectId_;
    o.name_ = std::move(name);
    // Inside a batch the object stays out of the scene, which makes componentLivenessChanged
    // return early until endBatch lets it in.
    o.inScene_ = !inBatch();
    objects_.push_back(std::move(owned));
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    o.updateActiveInHierarchy(parent ? parent->activeInHierarchy() : true);
    drawnPoses_.noteCreated(o);
    if (inBatch()) batchObjects_.push_back(&o);
    return o;
}

// A delay counts in scaled time. Otherwise the object is only queued: the mark on the whole
// subtree stops its components from being created or enabled and its sequences from starting, and
// a second destroy of a marked object does nothing. It stays in objects_ until flushDestroys.
void Engine::destroy(SceneObject& object, double delay) {
    if (delay > 0) {
        scheduledDestroys_.push_back({Ref<SceneObject>(&object), time_.time + delay});
        return;
    }
    if (object.destroyPending_) return;
    std::vector<SceneObject*> subtree;
    collectSubtree(object, subtree);
    for (SceneObject* o : subtree)
        o->destroyPending_ = true;
    pendingDestroys_.push_back(&object);
}

void Engine::destroy(Component& component) {
    pendingComponentDestroys_.push_back(Ref<Component>(&component));
}

// Parents come before their children, which is also the order in which hooks reach a subtree.
void Engine::collectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    for (SceneObject* c : object.children_)
        collectSubtree(*c, out);
}

// Returns the first match in creation order. An object queued for destruction can still be found
// until the flush.
SceneObject* Engine::findByName(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_)
        if (o->name() == name && (includeInactive || o->activeInHierarchy())) return o.get();
    return nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

// Appends to `out` without clearing it.
void Engine::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
}

// ---------------------------------------------------------------- liveness

void Engine::beginBatch() {
    ++batchDepth_;
}

// Only the outermost end does the work, and an end without a begin is ignored. The list is swapped
// out first because hooks may open another batch.
void Engine::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<SceneObject*> built;
    built.swap(batchObjects_);
    // The whole batch enters the scene and gets its active flags before the first component is
    // visited, so an onCreated hook can already find the other objects built with it.
    for (SceneObject* o : built)
        o->inScene_ = true;
    for (SceneObject* o : built)
        o->updateActiveInHierarchy(o->parent_ ? o->parent_->activeInHierarchy_ : true);
    for (SceneObject* o : built) {
        // By index, since a hook may add components and reallocate the vector; one added here is
        // visited too.
        for (size_t i = 0; i < o->components_.size(); ++i)
            componentLivenessChanged(*o->components_[i]);
    }
}

// Compares what a component's state should be with live_ and calls the hooks for the difference,
// so repeated calls without a change do nothing. Flags are set before their hook runs, which keeps
// a nested call from running the same hook twice.
void Engine::componentLivenessChanged(Component& c) {
    SceneObject& o = *c.object_;
    if (!o.inScene_) return;
    if (!c.created_ && o.activeInHierarchy_ && !o.destroyPending_) {
        c.created_ = true;
        c.onCreated();
    }
    // Worked out after onCreated, so a component that disables itself there does not get
    // onEnabled.
    bool should = c.enabled_ && c.created_ && o.activeInHierarchy_ && !o.destroyPending_;
    if (should && !c.live_) {
        c.live_ = true;
        c.enabledFrame_ = time_.frameCount;
        c.onEnabled();
        if (!c.live_) return;  // switched off again inside its own hook
        listComponent(c);
        // onFirstFrame comes once in a component's life, so enabling it again later queues
        // nothing. If it was switched off before its start, flushStarts has cleared startQueued_
        // and it can queue again.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStarts_.push_back(Ref<Component>(&c));
        }
    } else if (!should && c.live_) {
        c.live_ = false;
        c.onDisabled();
    }
}

void Engine::refreshLiveness(SceneObject& object) {
    object.updateActiveInHierarchy(object.parent_ ? object.parent_->activeInHierarchy_ : true);
    // A hook may switch other objects on or off: each nesting level keeps its own list, reused
    // from call to call, so switching pooled objects allocates nothing.
    if (livenessDepth_ == livenessScratch_.size()) livenessScratch_.emplace_back();
    // This reference must survive a nested call that adds a level: a deque keeps its elements in
    // place when it grows at the end, where a vector would move them.
    std::vector<SceneObject*>& subtree = livenessScratch_[livenessDepth_++];
    subtree.clear();
    collectSubtree(object, subtree);
    // Gives the level back on every way out, including an exception from a hook.
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{livenessDepth_};
    for (SceneObject* o : subtree) {
        if (!o->activeInHierarchy_) {
            // Switching an object off ends its sequences (delayed calls survive).
            for (auto& c : o->components_)
                if (!c->sequences_.empty()) stopSequences(*c, {}, true);
        }
        for (size_t i = 0; i < o->components_.size(); ++i)
            componentLivenessChanged(*o->components_[i]);
    }
}

void Engine::listComponent(Component& c) {
    for (HookList* list : {&frameList_, &fixedList_, &lateList_}) {
        // The bits of these three lists must fit in the eight bits of listed_. A component
        // switched off and on before compaction still has its bit set, so it is not listed twice.
        uint8_t bit = static_cast<uint8_t>(list->bit);
        if ((c.type_->hooks & list->bit) && !(c.listed_ & bit)) {
            c.listed_ |= bit;
            list->incoming.push_back(&c);
        }
    }
}

namespace {
// Lower execution order first, then lower id. The tie-break matters because std::sort does not
// keep equal elements in order.
bool hookOrder(const Component* a, const Component* b) {
    int oa = a->type().executionOrder, ob = b->type().executionOrder;
    return oa != ob ? oa < ob : a->id() < b->id();
}
}  // namespace

void Engine::runHookList(HookList& list, void (Component::*hook)(), bool requireStarted) {
    if (!list.incoming.empty()) {
        std::sort(list.incoming.begin(), list.incoming.end(), hookOrder);
        size_t mid = list.items.size();
        list.items.insert(list.items.end(), list.incoming.begin(), list.incoming.end());
        list.incoming.clear();
        // Both halves are sorted, so a merge is needed only if the first new entry belongs before
        // the last old one. With orders 0, 5 and a new 3 it gives 0, 3, 5; a new 7 is already in
        // place.
        if (mid > 0 && hookOrder(list.items[mid], list.items[mid - 1]))
            std::inplace_merge(list.items.begin(), list.items.begin() + mid, list.items.end(),
                               hookOrder);
    }
    const uint64_t frame = time_.frameCount;
    ++iterating_;
    // Index loop: hooks may enable components (they land in `incoming`, not here).
    for (size_t i = 0, n = list.items.size(); i < n; ++i) {
        Component* c = list.items[i];
        // Checked just before the call because an earlier hook may have switched this component
        // off. One enabled in this frame, even if it had run before, waits for the next frame.
        if (!c->live_ || c->enabledFrame_ == frame || (requireStarted && !c->started_)) continue;
        (c->*hook)();
    }
    --iterating_;
}

// Clearing the bit lets listComponent add the component again when it is next enabled. Dropped
// entries are the ones not live, which covers components about to be freed.
void Engine::compactHookLists() {
    for (HookList* list : {&frameList_, &fixedList_, &lateList_}) {
        uint8_t bit = static_cast<uint8_t>(list->bit);
        auto drop = [bit](Component* c) {
            if (c->live_) return false;
            c->listed_ &= static_cast<uint8_t>(~bit);
            return true;
        };
        std::erase_if(list->items, drop);
        std::erase_if(list->incoming, drop);
    }
}

// A component enabled in frame 7 is kept back until a flush in frame 8, unless `all` is set, as
// after a scene load. onFirstFrame may enable others and grow the queue, hence the index loop and
// the copied Ref.
void Engine::flushStarts(bool all) {
    if (pendingStarts_.empty()) return;
    std::vector<Ref<Component>> keep;
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Ref<Component> ref = pendingStarts_[i];
        Component* c = ref.get();
        if (!c) continue;
        if (!all && c->enabledFrame_ >= time_.frameCount) {
            keep.push_back(ref);
            continue;
        }
        c->startQueued_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->onFirstFrame();
        }
    }
    pendingStarts_ = std::move(keep);
}

// ---------------------------------------------------------------- destroys

void Engine::retireComponent(Component& c) {
    // Walks a copy, because killSequence removes the record from c.sequences_.
    for (SequenceRecord* r : std::vector<SequenceRecord*>(c.sequences_))
        killSequence(*r);
    cancelCalls(c, {}, true);
}

// Repeats until both queues are empty, since onDisabled and onDestroyed may destroy more. In each
// round the hooks run first, then the hook lists drop their raw pointers, and only then is memory
// freed; changing that order would leave the lists pointing at freed components.
void Engine::flushDestroys() {
    while (!pendingDestroys_.empty() || !pendingComponentDestroys_.empty()) {
        std::vector<SceneObject*> roots;
        roots.swap(pendingDestroys_);
        std::vector<SceneObject*> doomed;
        // A child and its parent may both be queued as roots; the set keeps the child from being
        // handled twice.
        std::unordered_set<SceneObject*> seen;
        for (SceneObject* r : roots) {
            std::vector<SceneObject*> subtree;
            // Collected again because children may have joined since destroy() marked the tree.
            collectSubtree(*r, subtree);
            for (SceneObject* o : subtree)
                if (seen.insert(o).second) doomed.push_back(o);
        }
        // Every component is switched off before any is destroyed.
        for (SceneObject* o : doomed)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (c.live_) {
                    c.live_ = false;
                    c.onDisabled();
                }
            }
        for (SceneObject* o : doomed)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                retireComponent(c);
                if (c.created_) c.onDestroyed();
            }

        std::vector<Ref<Component>> components;
        components.swap(pendingComponentDestroys_);
        std::vector<Component*> doomedComponents;
        for (auto& ref : components) {
            Component* c = ref.get();
            // Skips components already gone and those whose object was handled above.
            if (!c || seen.count(c->object_)) continue;
            if (std::find(doomedComponents.begin(), doomedComponents.end(), c) !=
                doomedComponents.end())
                continue;
            doomedComponents.push_back(c);
            if (c->live_) {
                c->live_ = false;
                c->onDisabled();
            }
            retireComponent(*c);
            if (c->created_) c->onDestroyed();
        }

        compactHookLists();
        for (Component* c : doomedComponents) {
            auto& list = c->object_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        if (!doomed.empty()) {
            for (SceneObject* o : doomed) {
                // Only links from surviving parents need removing; other parents go in the same
                // round.
                if (o->parent_ && !seen.count(o->parent_)) {
                    auto& siblings = o->parent_->children_;
                    siblings.erase(std::remove(siblings.begin(), siblings.end(), o),
                                   siblings.end());
                }
            }
            std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& p) {
                return seen.count(p.get()) > 0;
            });
        }
    }
}

void Engine::runScheduledDestroys() {
    for (size_t i = 0; i < scheduledDestroys_.size();) {
        ScheduledDestroy& d = scheduledDestroys_[i];
        SceneObject* o = d.object.get();
        if (!o) {
            scheduledDestroys_.erase(scheduledDestroys_.begin() + static_cast<long>(i));
        } else if (time_.time >= d.due) {
            // The entry is erased before destroy(), and `d` must not be used after that. The
            // object itself goes at the next flush.
            scheduledDestroys_.erase(scheduledDestroys_.begin() + static_cast<long>(i));
            destroy(*o);
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------- sequences

void Engine::runSequenceStart(Component& owner, Sequence sequence, std::string name) {
    Sequence::Handle h = sequence.release();
    if (!h) return;
    if (!owner.object_->activeInHierarchy_ || owner.object_->destroyPending_) {
        log::warning("Sequence not started: '" + owner.object_->name_ + "' is not active");
        h.destroy();
        return;
    }
    auto record = std::make_unique<SequenceRecord>();
    SequenceRecord* r = record.get();
    r->handle = h;
    r->owner = &owner;
    r->name = std::move(name);
    sequences_.push_back(std::move(record));
    owner.sequences_.push_back(r);
    resumeOne(*r);
}

bool Engine::resumeOne(SequenceRecord& r) {
    r.running = true;
    r.handle.resume();
    r.running = false;
    if (r.dead || r.handle.done()) {
        killSequence(r);
        return false;
    }
    const WaitRequest& w = r.handle.promise().request;
    // A wait ends in a later frame at the earliest, so waiting 0 seconds still skips to the next
    // one. An end-of-frame wait made during frame 5's hooks ends in frame 5; made in its
    // end-of-frame pass, it ends in frame 6.
    r.readyFrame = time_.frameCount + 1;
    switch (w.kind) {
        case WaitKind::Seconds:
            r.wakeAt = time_.time + w.seconds;
            break;
        case WaitKind::UnscaledSeconds:
            r.wakeAt = time_.unscaledTime + w.seconds;
            break;
        case WaitKind::EndOfFrame:
            // Resumes at the end of this frame, unless already there.
            if (!inEndOfFrame_) r.readyFrame = time_.frameCount;
            break;
        default:
            break;
    }
    return true;
}

// A sequence can stop itself while it runs, and destroying a coroutine that is not suspended is
// undefined, so it is only marked and resumeOne finishes the job.
void Engine::killSequence(SequenceRecord& r) {
    if (r.running) {
        r.dead = true;  // destroyed once it suspends
        return;
    }
    if (r.handle) {
        // The handle is emptied before destroy() because the cleanup may stop this sequence again,
        // and that nested call must not destroy it twice.
        Sequence::Handle h = std::exchange(r.handle, {});
        r.dead = true;
        h.destroy();  // runs the sequence's scoped cleanup
    }
    r.dead = true;
    if (r.owner) {
        auto& list = r.owner->sequences_;
        list.erase(std::remove(list.begin(), list.end(), &r), list.end());
        r.owner = nullptr;
    }
    sequencesDirty_ = true;
}

void Engine::stopSequences(Component& owner, std::string_view name, bool all) {
    // Unnamed sequences have an empty name, so an empty `name` without `all` stops just those.
    for (SequenceRecord* r : std::vector<SequenceRecord*>(owner.sequences_))
        if (all || r->name == name) killSequence(*r);
}

void Engine::resumeSequences(bool endOfFrame) {
    const uint64_t frame = time_.frameCount;
    // Resumed sequences may start others, which append here. The records stay in place until
    // compactSequences, so `r` remains valid.
    for (size_t i = 0; i < sequences_.size(); ++i) {
        SequenceRecord* r = sequences_[i].get();
        if (r->dead || r->running || frame < r->readyFrame) continue;
        const WaitRequest& w = r->handle.promise().request;
        if ((w.kind == WaitKind::EndOfFrame) != endOfFrame) continue;
        switch (w.kind) {
            case WaitKind::Seconds:
                if (time_.time < r->wakeAt) continue;
                break;
            case WaitKind::UnscaledSeconds:
                if (time_.unscaledTime < r->wakeAt) continue;
                break;
            case WaitKind::Operation:
                if (!w.operation.done()) continue;
                break;
            default:
                break;
        }
        resumeOne(*r);
    }
}

void Engine::compactSequences() {
    if (!sequencesDirty_) return;
    std::erase_if(sequences_, [](const std::unique_ptr<SequenceRecord>& r) { return r->dead; });
    sequencesDirty_ = false;
}

// ---------------------------------------------------------------- delayed calls

void Engine::scheduleCall(Component& owner, std::string_view method, double delay, double rate) {
    if (!owner.type().method(method)) {
        log::error("Cannot call '" + std::string(method) + "' later: no such method on " +
                   owner.type().name);
        return;
    }
    if (rate >= 0 && rate < 1e-4) rate = 1e-4;  // a zero rate would spin
    calls_.push_back({Ref<Component>(&owner), std::string(method),
                      time_.time + std::max(0.0, delay), rate, ++callOrder_});
}

// An empty name matches any call of the owner; cancelCalls needs `all` for that.
bool Engine::isCallPending(const Component& owner, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return c.owner.get() == &owner && (method.empty() || c.method == method);
    });
}

void Engine::cancelCalls(const Component& owner, std::string_view method, bool all) {
    std::erase_if(calls_, [&](const DelayedCall& c) {
        return c.owner.get() == &owner && (all || c.method == method);
    });
}

void Engine::runDelayedCalls() {
    const uint64_t limit = callOrder_;  // calls scheduled during this pass wait for the next
    for (;;) {
        std::erase_if(calls_, [](const DelayedCall& c) { return !c.owner; });
        DelayedCall* next = nullptr;
        for (auto& c : calls_) {
            if (c.order > limit || c.due > time_.time) continue;
            if (!next || c.due < next->due || (c.due == next->due && c.order < next->order))
                next = &c;
        }
        if (!next) return;
        Component* owner = next->owner.get();
        std::string method = next->method;
        // Rescheduled or removed before the invoke, because the method may change calls_ and leave
        // `next` dangling. The new order exceeds `limit`, so a repeating call runs at most once
        // per pass: due at 1.0 with rate 0.5 and time 2.2, it runs now and is next due at 1.5,
        // caught up in the next pass.
        if (next->rate >= 0) {
            next->due += next->rate;
            next->order = ++callOrder_;
        } else {
            calls_.erase(calls_.begin() + (next - calls_.data()));
        }
        types_.invoke(*owner, method);
    }
}

// ---------------------------------------------------------------- the frame

void Engine::runFixedStep(float dt) {
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    // Fixed-step code reads the fixed step as deltaTime; the frame's own value is put back below.
    time_.deltaTime = dt;
    drawnPoses_.beginFixedStep();
    flushStarts(false);
    runHookList(fixedList_, &Component::onFixedStep, true);
    for (auto& s : systems_)
        s->fixedAnimate(*this, dt);
    for (auto& s : systems_)
        s->fixedStep(*this, dt);
    drawnPoses_.endFixedStep();
    flushDestroys();
    time_.fixedTime += dt;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void Engine::step(double unscaledDt) {
    if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
    unscaledDt = std::min(unscaledDt, time_.maxFrameTime);  // clamp before accumulating
    ++time_.frameCount;
    time_.unscaledDeltaTime = unscaledDt;
    time_.unscaledTime += unscaledDt;
    const double scaled = unscaledDt * time_.timeScale;
    time_.deltaTime = static_cast<float>(scaled);
    time_.time += scaled;

    for (auto& s : systems_)
        s->beginFrame(*this);

    accumulator_ += scaled;
    // The floor keeps a zero or negative setting from dividing by zero or looping without
    // progress.
    const double fixed = std::max(1e-5f, time_.fixedDeltaTime);
    int steps = 0;
    // From an empty accumulator, a 0.05 s frame with 0.02 s steps runs two and leaves 0.01, a
    // blend of 0.5. The small tolerance lets a step run despite rounding, which can leave the
    // remainder just below zero.
    while (accumulator_ + 1e-9 >= fixed && steps < time_.maxFixedStepsPerFrame) {
        runFixedStep(static_cast<float>(fixed));
        accumulator_ -= fixed;
        ++steps;
    }
    // With 0.09 s stored and a cap of three, 0.03 is left; 0.01 is kept and one whole step is
    // dropped.
    if (accumulator_ >= fixed) accumulator_ = std::fmod(accumulator_, fixed);  // cap hit: drop
    if (accumulator_ < 0) accumulator_ = 0;
    time_.fixedStepsThisFrame = steps;
    drawnPoses_.setBlend(accumulator_ / fixed);

    flushStarts(false);
    runHookList(frameList_, &Component::onFrame, true);

    resumeSequences(false);
    runDelayedCalls();
    runScheduledDestroys();

    for (auto& s : systems_)
        s->animate(*this, time_.deltaTime);
    runHookList(lateList_, &Component::onLateFrame, true);
    for (auto& s : systems_)
        s->render(*this);
    for (auto& s : systems_)
        s->renderUi(*this);

    inEndOfFrame_ = true;
    resumeSequences(true);
    inEndOfFrame_ = false;
    for (auto& s : systems_)
        s->endFrame(*this);
    flushDestroys();
    compactSequences();
    if (!pendingLoad_.empty()) {
        // Cleared before loading, so a load requested by the new scene's hooks is kept for the
        // next frame.
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        performLoad(name);
    }
}

// ---------------------------------------------------------------- scenes

void Engine::setSceneProvider(std::unique_ptr<SceneProvider> provider) {
    provider_ = std::move(provider);
}

void Engine::requestLoad(std::string sceneName) {
    if (sceneName.empty()) {
        log::error("Scene load requested with an empty name");
        return;
    }
    pendingLoad_ = std::move(sceneName);
}

bool Engine::loadNow(const std::string& sceneName) {
    // Drops a waiting request even if this load then fails.
    pendingLoad_.clear();
    return performLoad(sceneName);
}

void Engine::unloadScene() {
    unloading_ = true;
    // The keep flag counts on roots only: a kept root saves its whole tree, and a flagged child
    // goes with its root.
    for (auto& o : objects_)
        if (!o->parent_ && !o->keepAcrossLoads_) destroy(*o);
    flushDestroys();
    unloading_ = false;
}

bool Engine::performLoad(const std::string& name) {
    std::string error;
    std::unique_ptr<PreparedScene> prepared;
    if (provider_)
        prepared = provider_->prepare(name, error);
    else
        error = "no scene provider";
    if (!prepared) {
        log::error("Scene \"" + name + "\" failed to load: " + error);
        return false;
    }
    // Reached only once the new scene is prepared, so a failed load leaves the current one
    // untouched.
    unloadScene();
    beginBatch();
    prepared->instantiate(*this);
    // Set before the batch closes, so the new components' hooks already see the new scene name.
    activeScene_ = name;
    endBatch();
    // Systems see the whole new scene (a navmesh bakes from its colliders) before any
    // component's first frame, so first-frame code can already query what they built.
    for (auto& s : systems_)
        s->sceneLoaded(*this);
    flushStarts(true);
    ++loadCount_;
    log::info("Loaded scene \"" + name + "\"");
    return true;
}

}  // namespace grit
