#include "engine/core/drawn_poses.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"

namespace grit {

void DrawnPoses::beginFixedStep() {
    ++step_;
    records_.clear();
}

void DrawnPoses::endFixedStep() {
    for (Record& r : records_)
        if (const SceneObject* o = r.object.get()) r.after = o->worldPose();
}

void DrawnPoses::setBlend(double share) {
    blend_ = std::isfinite(share) ? static_cast<float>(std::clamp(share, 0.0, 1.0)) : 1.0f;
}

void DrawnPoses::noteMove(SceneObject& o) {
    if (o.drawnStep_ == step_) return;  // kept already this step, or snapped
    o.drawnStep_ = step_;
    o.drawnSlot_ = -1;
    // Something switched off is not drawn: it snaps when it is next moved while shown.
    if (!o.activeInHierarchy()) return;
    o.drawnSlot_ = static_cast<int32_t>(records_.size());
    const Pose& now = o.worldPose();
    records_.push_back({Ref<SceneObject>(&o), now, now});
}

void DrawnPoses::noteCreated(SceneObject& o) const {
    o.drawnStep_ = step_;
    o.drawnSlot_ = -1;
}

void DrawnPoses::snap(SceneObject& o) {
    o.drawnStep_ = step_;
    o.drawnSlot_ = -1;
    for (SceneObject* c : o.children())
        snap(*c);
}

Pose DrawnPoses::pose(const SceneObject& o) const {
    const Pose& world = o.worldPose();
    if (records_.empty()) return world;
    // The nearest marked object from here up decides: a snapped one draws where things are, a
    // moved one carries everything below it along its blend.
    for (const SceneObject* a = &o; a; a = a->parent()) {
        if (a->drawnStep_ != step_) continue;
        if (a->drawnSlot_ < 0 || static_cast<size_t>(a->drawnSlot_) >= records_.size())
            return world;
        const Record& r = records_[static_cast<size_t>(a->drawnSlot_)];
        const Quat turn =
            (slerp(r.before.rotation, r.after.rotation, blend_) * r.after.rotation.inverse())
                .normalized();
        const Vec3 at = lerp(r.before.position, r.after.position, blend_);
        Pose drawn = world;
        drawn.position = at + turn * (world.position - r.after.position);
        drawn.rotation = (turn * world.rotation).normalized();
        return drawn;
    }
    return world;
}

}  // namespace grit
