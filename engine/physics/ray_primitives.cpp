// Exact ray tests against boxes, spheres and capsules: Bullet's own would report a ray that
// starts inside a shape as a hit, and its margins blur the distances.
#include "engine/physics/ray_walk.h"

#include <cmath>

namespace grit::physics_detail {

namespace {

// Exact ray tests against our primitives, in the shape's frame (scale is baked into the size).
// A ray starting inside (or on) a shape does not hit it.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        float s = -1;  // entering through the −h face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin <= 0) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, float r, float& t, btVector3& n) {
    float b = o.dot(d), c = o.length2() - r * r;
    if (c <= 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) return false;
    n = (o + d * t) / r;
    return true;
}

bool rayCapsule(const btVector3& o, const btVector3& d, float r, float hh, float& t, btVector3& n) {
    float y = std::clamp(o.y(), -hh, hh);
    if ((o - btVector3(0, y, 0)).length2() <= r * r) return false;
    bool found = false;
    float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
        float b = o.x() * d.x() + o.z() * d.z();
        float c = o.x() * o.x() + o.z() * o.z() - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
            float tc = (-b - std::sqrt(disc)) / a;
            btVector3 p = o + d * tc;
            if (tc >= 0 && std::fabs(p.y()) <= hh) {
                t = tc;
                n = btVector3(p.x(), 0, p.z()) / r;
                found = true;
            }
        }
    }
    for (float cap : {hh, -hh}) {
        btVector3 oc = o - btVector3(0, cap, 0);
        float tc;
        btVector3 nc;
        if (raySphere(oc, d, r, tc, nc) && (!found || tc < t)) {
            float py = o.y() + d.y() * tc;
            if ((cap > 0 && py >= hh) || (cap < 0 && py <= -hh)) {
                t = tc;
                n = nc;
                found = true;
            }
        }
    }
    return found;
}

}  // namespace

/// Ray against one convex child shape placed at `xf`; false for shapes it cannot test exactly.
bool rayPrimitive(const btCollisionShape* shape, const btTransform& xf, const btVector3& from,
                  const btVector3& dir, float& t, btVector3& n, bool& handled) {
    handled = true;
    btVector3 o = xf.invXform(from);
    btVector3 d = xf.getBasis().transpose() * dir;
    bool hit = false;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t,
                         n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            hit = rayCapsule(o, d, c->getRadius(), c->getHalfHeight(), t, n);
            break;
        }
        default:
            handled = false;
            return false;
    }
    if (hit) n = xf.getBasis() * n;
    return hit;
}

}  // namespace grit::physics_detail
