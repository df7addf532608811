/*
 * Moves the object toward points[next_] every frame, through a live NavAgent that is on the
 * navmesh or by stepping the transform directly. onFrame first decides whether the current point
 * is reached, then moves toward whichever point is current. destinationSet_ records that the agent
 * already has that point, so it is cleared when the point changes and when the component is
 * enabled. onCreated looks the agent up once, and its liveness is tested again at each use.
 */
#include "engine/services/path_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"
#include "engine/nav/nav_agent.h"

namespace grit {

namespace {
float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

void PathFollower::reflect(TypeBuilder<PathFollower>& t) {
    t.field("points", &PathFollower::points)
        .field("inParentSpace", &PathFollower::inParentSpace)
        .field("speed", &PathFollower::speed)
        .field("arriveDistance", &PathFollower::arriveDistance)
        .field("loop", &PathFollower::loop)
        .field("turnSpeed", &PathFollower::turnSpeed);
}

void PathFollower::onCreated() {
    agent_ = object().getComponent<NavAgent>();
}

void PathFollower::onEnabled() {
    // Switched on again it walks on from where it stopped.
    destinationSet_ = false;
}

// next_ is left alone, so enabling the component again resumes at the same point.
void PathFollower::onDisabled() {
    if (NavAgent* a = agent_.get(); a && a->isLive() && a->hasDestination()) a->resetPath();
}

Vec3 PathFollower::worldPoint(size_t i) const {
    const Vec3 p = points[i];
    const SceneObject* parent = object().parent();
    return inParentSpace && parent ? parent->transformPoint(p) : p;
}

void PathFollower::onFrame() {
    if (points.empty() || next_ >= points.size()) return;
    const float dt = engine().time().deltaTime;
    const Vec3 here = object().position();
    Vec3 to = worldPoint(next_);
    // Height is ignored, and at most one point is passed per frame.
    if (flatDistance(here, to) <= arriveDistance) {
        ++next_;
        // Without loop, next_ stays at points.size(), which makes finished() true and later frames
        // return at the top.
        if (next_ >= points.size() && loop) next_ = 0;
        destinationSet_ = false;
        if (next_ >= points.size()) {
            if (NavAgent* a = agent_.get(); a && a->isLive()) a->resetPath();
            return;
        }
        to = worldPoint(next_);
    }
    NavAgent* a = agent_.get();
    if (a && a->isLive() && a->isOnNavMesh()) {
        a->speed = speed;
        // A false result leaves the flag clear, so the request is repeated next frame.
        if (!destinationSet_) destinationSet_ = a->setDestination(to);
        const Vec3 v = a->velocity();
        if (!a->updateRotation) face(v, dt);
        return;
    }
    walkStraight(to, dt);
}

void PathFollower::walkStraight(Vec3 to, float dt) {
    SceneObject& self = object();
    Vec3 d = to - self.position();
    d.y = 0;
    const float len = d.length();
    if (len < 1e-5f) return;
    // Capped at the remaining distance to avoid overshooting: 1.4 m/s over 0.1 s steps 0.14 m, but
    // only 0.05 m when that is all that is left.
    const float stepLength = std::min(len, speed * dt);
    self.setPosition(self.position() + d * (stepLength / len));
    face(d, dt);
}

void PathFollower::face(Vec3 direction, float dt) {
    direction.y = 0;
    // A near-zero direction has no heading and cannot be normalized, so the rotation is kept.
    if (direction.lengthSquared() < 1e-6f) return;
    SceneObject& self = object();
    const Quat want = Quat::lookRotation(direction.normalized(), Vec3::up());
    self.setRotation(rotateTowards(self.rotation(), want, turnSpeed * dt));
}

}  // namespace grit
