// Cast-moved bodies: fast, small bodies (shots) that are not simulated but moved along a ray each
// step, stopping at the first solid collider and meeting every trigger on the way.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_walk.h"

namespace grit {

using namespace physics_detail;

namespace {

/// What the path of a cast-moved body meets: the nearest solid collider, the one it stopped at
/// last step (which no longer stops it), and what it meets without being stopped: every trigger
/// it enters or starts in, and solids it starts inside.
struct PathSink {
    Vec3 origin;
    Vec3 direction;
    uint64_t passId = 0;
    ColliderState* solid = nullptr;
    float solidT = 0;
    btVector3 normal;
    ColliderState* passed = nullptr;
    float passedT = 0;
    btVector3 passedNormal;
    std::vector<WorldImpl::RayHitScratch>* met = nullptr;

    void add(ColliderState* s, float t, const btVector3& n) {
        if (s->id == passId) {
            if (!passed || t < passedT) {
                passed = s;
                passedT = t;
                passedNormal = n;
            }
            return;
        }
        if (!s->collider->isTrigger()) {
            if (better(t, s, solidT, solid)) {
                solid = s;
                solidT = t;
                normal = n;
            }
            return;
        }
        addMet(s, t);
    }
    // A ray that starts inside a shape does not hit it; for a path that shape is met at once
    // (and a solid one does not hold it back: it is on its way out).
    void missed(ColliderState* s) {
        if (!s->collider->containsPoint(origin)) return;
        if (s->id == passId)
            add(s, 0, bt(-direction));
        else
            addMet(s, 0);
    }
    void addMet(ColliderState* s, float t) {
        for (auto& h : *met)
            if (h.collider == s) {
                h.fraction = std::min(h.fraction, t);
                return;
            }
        met->push_back({t, s, bt(-direction)});
    }
};

}  // namespace

void PhysicsWorld::moveCastBodies(float dt) {
    WorldImpl& w = *impl_;
    w.castContacts.clear();
    if (w.castList.empty()) return;
    // Bullet boxes a moving body over its whole step, so the rays see it where the step left it.
    auto& met = w.hitScratch;
    for (BodyState* b : w.castList) {
        Body& body = *b->body;
        btRigidBody& rb = *b->rb;
        SceneObject& o = body.object();
        Vec3 v = vec(rb.getLinearVelocity()) * std::max(0.0f, 1.0f - dt * body.drag_);
        if (body.useGravity_) v += settings_.gravity * dt;
        v += vec(rb.getTotalForce()) * (rb.getInvMass() * dt);
        rb.clearForces();
        v = scale(v, vec(rb.getLinearFactor()));
        if (!v.isFinite()) v = {};
        body.velocityBefore_ = v;

        const Quat rotation = o.rotation();
        if (!o.position().isFinite() || !rotation.isFinite()) {
            if (!b->warnedPose)
                log::warning("Body on '" + o.path() +
                             "': non-finite transform; the cast-moved body stays put");
            b->warnedPose = true;
            body.moveFromSet_ = false;
            continue;
        }
        b->warnedPose = false;
        const Vec3 offset = rotation * b->castOffset;
        const Vec3 now = o.position() + offset;
        const Vec3 from = body.moveFromSet_ ? body.moveFrom_ + offset : now;
        body.moveFromSet_ = false;
        const Vec3 to = now + v * dt;
        Vec3 end = to;
        const Vec3 path = to - from;
        const float length = path.length();
        if (length > 1e-6f && std::isfinite(length) && !b->members.empty()) {
            const Vec3 dir = path / length;
            const float r = b->castRadius;
            // From one radius behind the start (a shape it already touches is met) to one ahead.
            const Vec3 origin = from - dir * r;
            met.clear();
            PathSink sink;
            sink.origin = origin;
            sink.direction = dir;
            sink.passId = b->castStopId;
            sink.met = &met;
            const uint32_t mask = settings_.collisionMatrix[static_cast<size_t>(o.layer())];
            walkRay(w.world, {mask, true, b}, origin, dir, length + 2 * r, sink);
            float reach = length + 2 * r;
            ColliderState* self = b->members[0];
            auto record = [&](ColliderState* other, Vec3 point, Vec3 normalTowardsSelf) {
                ContactRecord c;
                c.a = self;
                c.b = other;
                c.point.point = point;
                c.point.normal = normalTowardsSelf;
                if (c.a->id > c.b->id) {
                    std::swap(c.a, c.b);
                    c.point.normal = -c.point.normal;
                }
                w.castContacts.push_back(c);
            };
            // It goes on through what stopped it for as long as its path still meets that.
            b->castStopId = sink.passed && sink.passedT <= length + 2 * r ? b->castStopId : 0;
            if (sink.solid) {
                b->castStopId = sink.solid->id;
                reach = sink.solidT;
                const Vec3 n = vec(sink.normal).normalized();
                // Back off until the ball of the bounding radius just touches the surface.
                const float back = r / std::max(std::fabs(dot(dir, n)), 0.1f);
                end = origin + dir * std::clamp(sink.solidT - back, r, length + r);
                record(sink.solid, origin + dir * sink.solidT, n);
            }
            // What stopped it last step is gone through, still touched on the way.
            if (sink.passed && sink.passedT <= reach)
                record(sink.passed, origin + dir * sink.passedT,
                       vec(sink.passedNormal).normalized());
            std::sort(met.begin(), met.end(),
                      [](const auto& x, const auto& y) { return x.collider->id < y.collider->id; });
            for (const auto& m : met)
                if (m.fraction <= reach) record(m.collider, origin + dir * m.fraction, -dir);
        }
        rb.setLinearVelocity(bt(v));
        if (!samePoint(end, now)) o.setPosition(end - offset);
        rb.setWorldTransform(btTransform(bt(rotation), bt(end - offset + rotation * b->comScaled)));
        b->poseVersion = o.poseVersion();
    }
}

}  // namespace grit
