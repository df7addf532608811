// Object pools: handing out switched-off instances again, and taking them back.
#include "engine/assets/object_pools.h"

#include <memory>

#include "engine/assets/content_library.h"

namespace grit {

// Keeps one pool per template path and moves objects between use and the free lists. spawn takes a
// free instance or has the content library make one; despawn just queues a request, and returnDue
// carries it out at the end of a fixed step or frame through handBack. The PoolMember on each
// object ties this together: its pool index says where it returns, its free flag stops a double
// return, and its lease tells a new use from an old one. Pools are not removed, so an index stays
// valid for good.
ObjectPools::Pool& ObjectPools::poolFor(const std::string& templatePath, int& index) {
    auto it = byPath_.find(templatePath);
    if (it == byPath_.end()) {
        it = byPath_.emplace(templatePath, static_cast<int>(pools_.size())).first;
        pools_.push_back({templatePath, {}});
    }
    index = it->second;
    return pools_[static_cast<size_t>(index)];
}

SceneObject* ObjectPools::spawn(const std::string& templatePath, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    int index = -1;
    Pool& pool = poolFor(templatePath, index);
    // The most recently returned object is reused first. References to objects that are gone or
    // about to be destroyed are dropped from the list on the way.
    while (!pool.free.empty()) {
        SceneObject* o = pool.free.back().get();
        pool.free.pop_back();
        PoolMember* member = o ? o->getComponent<PoolMember>() : nullptr;
        if (!member || o->destroyPending()) continue;
        // Both fields must be up to date before setActive(true) below. A component that despawns
        // its object while waking would otherwise be ignored as already free, or queue a request
        // with the old lease.
        member->free = false;
        ++member->lease;
        o->setPositionAndRotation(position, rotation);
        // handBack detached the object, and warm makes it without a parent, so a null parent needs
        // no work here.
        if (parent) o->setParent(parent, true);
        o->setActive(true);
        engine_.drawnPoses().snap(*o);  // a new use: drawn where it is put, not slid there
        return o;
    }
    ContentLibrary* lib = engine_.service<ContentLibrary>();
    SceneObject* o = lib ? lib->instantiate(templatePath, position, rotation, parent) : nullptr;
    if (!o) return nullptr;
    ++created_;
    PoolMember& member = o->addComponent<PoolMember>();
    member.pool = index;
    // Matches a warmed object, which starts at lease 0 and is raised to 1 by its first spawn.
    member.lease = 1;
    return o;
}

void ObjectPools::warm(const std::string& templatePath, int count) {
    int index = -1;
    poolFor(templatePath, index);
    ContentLibrary* lib = engine_.service<ContentLibrary>();
    while (lib && freeCount(templatePath) < count) {
        SceneObject* o = lib->instantiateInactive(templatePath, {}, {});
        // Without this return a template that cannot be made would keep the loop running, as the
        // free count would not grow.
        if (!o) return;
        ++created_;
        PoolMember& member = o->addComponent<PoolMember>();
        member.pool = index;
        member.free = true;
        // Looked up by index each time, because poolFor can grow pools_ and move its elements.
        pools_[static_cast<size_t>(index)].free.emplace_back(o);
    }
}

int ObjectPools::freeCount(const std::string& templatePath) const {
    auto it = byPath_.find(templatePath);
    if (it == byPath_.end()) return 0;
    int n = 0;
    // Objects destroyed while free leave null references in the list, and these are not counted.
    for (const auto& ref : pools_[static_cast<size_t>(it->second)].free)
        n += ref ? 1 : 0;
    return n;
}

void ObjectPools::despawn(SceneObject& object, double delay) {
    PoolMember* member = object.getComponent<PoolMember>();
    if (!member || member->pool < 0) {
        engine_.destroy(object, delay);
        return;
    }
    if (member->free) return;
    // A zero or negative delay gives due 0, which returnDue takes at its next run, in a fixed step
    // or at the end of a frame.
    const double due = delay > 0 ? engine_.time().time + delay : 0;
    returns_.push_back({Ref<SceneObject>(&object), member->lease, due});
}

// Requests still waiting are packed to the front and the rest cut off. At time 4 with dues 0, 5
// and 0, the first and third go back, the second moves to slot 0, and one entry is left.
void ObjectPools::returnDue(bool timedToo) {
    const double now = engine_.time().time;
    size_t kept = 0;
    for (size_t i = 0; i < returns_.size(); ++i) {
        Return& r = returns_[i];
        SceneObject* o = r.object.get();
        PoolMember* member = o ? o->getComponent<PoolMember>() : nullptr;
        // Gone, handed back already, or spawned again since the hand-back was asked for.
        if (!member || member->free || member->lease != r.lease) continue;
        if (r.due > 0 && (!timedToo || r.due > now)) {
            returns_[kept++] = r;
            continue;
        }
        // Switching the object off may run code that calls despawn and grows returns_, so r must
        // not be used after this. Entries added that way are reached by this same loop.
        handBack(*o, *member);
    }
    returns_.resize(kept);
}

void ObjectPools::handBack(SceneObject& object, PoolMember& member) {
    object.setActive(false);
    for (const auto& c : object.components())
        c->cancelAllCalls();
    // Walks all descendants with an explicit stack, since their components can have delayed calls
    // of their own. The vector is a member so that its memory is reused between calls.
    scratch_.assign(object.children().begin(), object.children().end());
    while (!scratch_.empty()) {
        SceneObject* child = scratch_.back();
        scratch_.pop_back();
        for (const auto& c : child->components())
            c->cancelAllCalls();
        scratch_.insert(scratch_.end(), child->children().begin(), child->children().end());
    }
    // A decal stuck to what it hit comes off it, so it outlives that object.
    if (object.parent()) object.setParent(nullptr, true);
    member.free = true;
    pools_[static_cast<size_t>(member.pool)].free.emplace_back(&object);
}

void ObjectPools::sceneLoaded(Engine&) {
    // The old scene's pooled objects went with it.
    for (Pool& p : pools_)
        std::erase_if(p.free, [](const Ref<SceneObject>& r) { return !r; });
    std::erase_if(returns_, [](const Return& r) { return !r.object; });
}

ObjectPools& installPools(Engine& engine) {
    if (ObjectPools* existing = engine.system<ObjectPools>()) return *existing;
    return engine.addSystem(std::make_unique<ObjectPools>(engine));
}

SceneObject* spawnPooled(Engine& engine, const std::string& templatePath, Vec3 position,
                         Quat rotation, SceneObject* parent) {
    if (ObjectPools* pools = engine.system<ObjectPools>())
        return pools->spawn(templatePath, position, rotation, parent);
    ContentLibrary* lib = engine.service<ContentLibrary>();
    // An instance made here carries no PoolMember, so a later despawn destroys it even if pools
    // have been installed since.
    return lib ? lib->instantiate(templatePath, position, rotation, parent) : nullptr;
}

void despawnPooled(SceneObject& object, double delay) {
    Engine& engine = object.engine();
    if (ObjectPools* pools = engine.system<ObjectPools>())
        pools->despawn(object, delay);
    else
        engine.destroy(object, delay);
}

}  // namespace grit
