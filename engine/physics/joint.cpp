// The joint components: their settings, kept while they are out of the world; the world builds
// and rebuilds their constraints (physics_joints.cpp).
#include "engine/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace grit {

namespace {
PhysicsWorld* worldOf(const Component& c) {
    return c.engine().system<PhysicsWorld>();
}
// Needed ahead of std::clamp, which lets NaN through. Infinity also becomes the fallback, not the
// end of the range.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

Joint::~Joint() {
    if (state_)
        if (PhysicsWorld* w = worldOf(*this)) w->jointRemoved(*this);
}

void Joint::onEnabled() {
    if (PhysicsWorld* w = worldOf(*this)) w->jointChanged(*this);
}

void Joint::onDisabled() {
    if (PhysicsWorld* w = worldOf(*this)) w->jointRemoved(*this);
}

// The limits are public fields, and writing them directly does not come through here; setLimits
// does.
void Joint::limitsChanged() {
    if (!isLive()) return;
    if (PhysicsWorld* w = worldOf(*this)) w->jointChanged(*this);
}

void Joint::recapture() {
    // Cleared before the world is told, so a rebuild finds the flag already down. Out of the world
    // it simply stays down until the joint is enabled.
    captured_ = false;
    limitsChanged();
}

bool Joint::inWorld() const {
    return state_ && state_->inWorld;
}

void ConeTwistJoint::setLimits(float swing1, float swing2, float twist) {
    // For example, setLimits(200, -10, NaN) stores 180, 0 and 0.
    swingLimit1 = std::clamp(finiteOr(swing1, 0), 0.0f, 180.0f);
    swingLimit2 = std::clamp(finiteOr(swing2, 0), 0.0f, 180.0f);
    twistLimit = std::clamp(finiteOr(twist, 0), 0.0f, 180.0f);
    limitsChanged();
}

void HingeJoint::setLimits(float low, float high) {
    // Angles may be negative here: setLimits(-270, 45) stores -180 and 45. useLimits is left as it
    // was.
    lowLimit = std::clamp(finiteOr(low, 0), -180.0f, 180.0f);
    highLimit = std::clamp(finiteOr(high, 0), -180.0f, 180.0f);
    limitsChanged();
}

}  // namespace grit
