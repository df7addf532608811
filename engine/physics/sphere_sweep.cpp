// Closed-form sphere sweeps against rounded boxes: the slab test finds a face; where it enters
// beside an edge or a corner, the edge's cylinder or the corner's sphere decides.
#include "engine/physics/sphere_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace grit::physics_detail {

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();

// Entry of a ray into a sphere of radius r centred at c, or kNone.
float enterSphere(const btVector3& o, const btVector3& d, const btVector3& c, float r) {
    const btVector3 oc = o - c;
    const float b = oc.dot(d), k = oc.length2() - r * r;
    const float disc = b * b - k;
    if (disc < 0) return kNone;
    const float t = -b - std::sqrt(disc);
    return t >= 0 ? t : kNone;
}

// Entry into the cylinder of radius r about the line through c along axis i, kept where the
// entry lies within the box's extent along i.
float enterEdge(const btVector3& o, const btVector3& d, const btVector3& e, int i,
                const btVector3& c, float r) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float oj = o[j] - c[j], ok = o[k] - c[k];
    const float a = d[j] * d[j] + d[k] * d[k];
    if (a < 1e-12f) return kNone;
    const float b = oj * d[j] + ok * d[k], q = oj * oj + ok * ok - r * r;
    const float disc = b * b - a * q;
    if (disc < 0) return kNone;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || std::fabs(o[i] + d[i] * t) > e[i]) return kNone;
    return t;
}

// Entry into the box of half extents e grown by r along every axis, or only along `only`.
float enterSlabs(const btVector3& o, const btVector3& d, const btVector3& e, float r,
                 int only = -1) {
    float tmin = 0, tmax = kNone;
    for (int i = 0; i < 3; ++i) {
        const float h = e[i] + (only < 0 || only == i ? r : 0);
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h) return kNone;
            continue;
        }
        float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return kNone;
    }
    return tmin;
}

btVector3 clampToBox(const btVector3& p, const btVector3& e) {
    return {std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()),
            std::clamp(p.z(), -e.z(), e.z())};
}

}  // namespace

bool sweepSphereBox(const btBoxShape& box, const btTransform& xf, const btVector3& from,
                    const btVector3& dir, float length, float radius, SweepHit& hit) {
    const btVector3 e = box.getHalfExtentsWithoutMargin();
    const float margin = box.getMargin();
    const float r = radius + margin;
    const btVector3 o = xf.invXform(from);
    const btVector3 d = xf.getBasis().transpose() * dir;
    // Touching where it starts: Bullet finds that at no distance, which is no hit.
    if ((o - clampToBox(o, e)).length2() <= r * r) return false;

    float t = enterSlabs(o, d, e, r);
    if (t > length) return false;
    const btVector3 p = o + d * t;
    int outside = 0;
    for (int i = 0; i < 3; ++i)
        outside += std::fabs(p[i]) > e[i];
    if (outside >= 2) {
        // Beside an edge or a corner: the first part of the rounded box it meets (a face, an
        // edge's cylinder, a corner's sphere).
        t = kNone;
        for (int i = 0; i < 3; ++i)
            t = std::min(t, enterSlabs(o, d, e, r, i));
        for (int c = 0; c < 8; ++c) {
            const btVector3 corner((c & 1) ? e.x() : -e.x(), (c & 2) ? e.y() : -e.y(),
                                   (c & 4) ? e.z() : -e.z());
            t = std::min(t, enterSphere(o, d, corner, r));
            for (int i = 0; i < 3; ++i)
                t = std::min(t, enterEdge(o, d, e, i, corner, r));
        }
        if (t > length) return false;
    }
    const btVector3 centre = o + d * t;
    const btVector3 core = clampToBox(centre, e);
    btVector3 n = centre - core;
    if (n.length2() < 1e-20f) return false;
    n.normalize();
    hit.distance = t;
    hit.normal = xf.getBasis() * n;
    hit.point = xf(core + n * margin);
    return true;
}

}  // namespace grit::physics_detail
