// The scene object: hierarchy, activation, transform and its components.
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace grit {

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int l) {
    if (l < 0 || l > 31) {
        log::warning("Layer " + std::to_string(l) + " of '" + name_ + "' clamped to 0..31");
        l = std::clamp(l, 0, 31);
    }
    // Compared after clamping: asking for 40 on an object already on layer 31 reports nothing.
    if (layer_ != l) engine_->notePoseChange();
    layer_ = l;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    engine_->refreshLiveness(*this);
}

// Settles this object's flag before the children read it. A child under an inactive parent keeps
// its own `activeSelf_`, so it comes back when the parent does.
void SceneObject::updateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (SceneObject* c : children_) c->updateActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::keepAcrossLoads() {
    // Only a root carries the flag: it is detached here, and `setParent` clears the flag once
    // there is a parent again.
    if (parent_) setParent(nullptr, true);
    keepAcrossLoads_ = true;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->isChildOf(*this))) {
        log::error("Cannot parent '" + name_ + "' under its own descendant");
        return;
    }
    // Read before `parent_` changes, because a dirty cache would otherwise be worked out against
    // the new parent.
    Pose world = worldPose();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        keepAcrossLoads_ = false;
    }
    if (keepWorldPose) {
        if (parent_) {
            const Pose& p = parent_->worldPose();
            // Solves for the local pose that composes back to `world`. Under an unrotated parent
            // at x 4 with scale 2, world x 10 becomes local 3 and world scale 1 becomes 0.5. An
            // axis where the parent's scale is 0 gets 0, so the old pose is lost on that axis.
            local_.position = p.inverseTransformPoint(world.position);
            local_.rotation = (p.rotation.inverse() * world.rotation).normalized();
            Vec3 ps = p.scale;
            local_.scale = {ps.x != 0 ? world.scale.x / ps.x : 0, ps.y != 0 ? world.scale.y / ps.y : 0,
                            ps.z != 0 ? world.scale.z / ps.z : 0};
        } else {
            local_ = world;
        }
    }
    markPoseDirty();
    // A new parent is a new place: drawn there at once.
    engine_->drawnPoses().snap(*this);
    engine_->refreshLiveness(*this);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Goes down one name at a time and takes the first sibling that matches, without backtracking:
// with two children "arm", "arm/hand" searches only the first. An empty path gives null.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : current->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(current == this ? nullptr : current);
}

// True at any depth below `ancestor`; an object is not its own child.
bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

// Has to run before `local_` is written, while the old pose can still be read. Outside fixed steps
// nothing is noted.
void SceneObject::beforePoseChange() {
    if (engine_->time().inFixedStep) engine_->drawnPoses().noteMove(*this);
}

void SceneObject::markPoseDirty() {
    engine_->notePoseChange();
    worldDirty_ = true;
    ++poseVersion_;
    // Goes through the whole subtree even where it is already dirty, since each change must also
    // raise the descendants' versions.
    for (SceneObject* c : children_) c->markPoseDirty();
}

// Recomputed on demand, cleaning the ancestors on the way up, so a clean object has clean
// ancestors. The reference is to the cache, whose contents change on a later recompute.
const Pose& SceneObject::worldPose() const {
    if (worldDirty_) {
        world_ = parent_ ? parent_->worldPose().compose(local_) : local_;
        worldDirty_ = false;
    }
    return world_;
}

void SceneObject::setLocalPosition(Vec3 p) {
    beforePoseChange();
    local_.position = p;
    markPoseDirty();
}
void SceneObject::setLocalRotation(Quat q) {
    beforePoseChange();
    local_.rotation = q.normalized();
    markPoseDirty();
}
void SceneObject::setLocalScale(Vec3 s) {
    beforePoseChange();
    local_.scale = s;
    markPoseDirty();
}

void SceneObject::setPosition(Vec3 p) {
    beforePoseChange();
    local_.position = parent_ ? parent_->worldPose().inverseTransformPoint(p) : p;
    markPoseDirty();
}

void SceneObject::setRotation(Quat q) {
    beforePoseChange();
    q = q.normalized();
    // Takes the parent's turn out: under a parent yawed 90 degrees, a world yaw of 120 is stored
    // as 30.
    local_.rotation = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
    markPoseDirty();
}

void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    // Two separate changes, so `poseVersion_` rises by two.
    setPosition(p);
    setRotation(q);
}

void SceneObject::rotateLocal(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes rather than the parent's.
    setLocalRotation(local_.rotation * Quat::euler(eulerDegrees));
}

void SceneObject::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // The limit is a squared distance: closer than about 1e-6 units there is no usable direction,
    // and the rotation stays.
    if (d.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

// `type` needs a factory, which abstract and non-default-constructible types lack.
Component& SceneObject::addComponent(const TypeInfo& type) {
    return attach(type.create(), type);
}

Component& SceneObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = &type;
    ref.id_ = engine_->nextComponentId();
    components_.push_back(std::move(c));
    // Told last, when the component has its owner, type and id and is in the list. `ref` survives
    // growth of the list, which moves only the pointers.
    engine_->componentLivenessChanged(ref);
    return ref;
}

}  // namespace grit
