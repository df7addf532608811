// Collecting static physics colliders as bake input.
#include "engine/nav/nav_colliders.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace grit {

namespace {

/// A coarse sphere of `radius`, its halves pushed `stretch` apart along y (a capsule).
void addRound(NavBakeInput& in, Vec3 center, Quat rotation, float radius, float stretch) {
    // Gives 8 rings of 8 vertices plus two poles: 66 vertices and 128 triangles.
    constexpr int kSegments = 8, kRings = 4;  // rings per half
    std::vector<Vec3> v;
    std::vector<int> t;
    v.push_back({0, radius + stretch, 0});
    // Ring latitudes run 67.5, 45, 22.5, 0 and then 0, -22.5, -45, -67.5. The equator appears
    // twice so that a capsule gets its straight wall between the two copies; with stretch 0 they
    // coincide.
    for (int half = 0; half < 2; ++half) {
        for (int r = 1; r <= kRings; ++r) {
            // Upper half: rings 1..kRings down to the equator; lower half: equator down.
            float lat = half == 0 ? 90.0f - 90.0f * r / kRings : -90.0f * (r - 1) / kRings;
            float y = radius * std::sin(lat * kDeg2Rad) + (half == 0 ? stretch : -stretch);
            float ring = radius * std::cos(lat * kDeg2Rad);
            for (int s = 0; s < kSegments; ++s) {
                float a = 360.0f * s / kSegments * kDeg2Rad;
                v.push_back({ring * std::cos(a), y, ring * std::sin(a)});
            }
        }
    }
    v.push_back({0, -radius - stretch, 0});
    const int rings = 2 * kRings, last = static_cast<int>(v.size()) - 1;
    // The 1 skips the top pole at index 0, and the modulo joins the last segment to the first:
    // at(2, 8) is 17, the same as at(2, 0).
    auto at = [&](int ring, int s) { return 1 + ring * kSegments + (s % kSegments); };
    // All three loops wind triangles counterclockwise seen from outside. Keep that when changing
    // the index order.
    for (int s = 0; s < kSegments; ++s)
        t.insert(t.end(), {0, at(0, s + 1), at(0, s)});
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < kSegments; ++s)
            t.insert(t.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1),
                               at(r + 1, s)});
    for (int s = 0; s < kSegments; ++s)
        t.insert(t.end(), {last, at(rings - 1, s), at(rings - 1, s + 1)});
    // Scale is one because the caller has already scaled radius and stretch.
    in.addConvexSolid(v, t, center, rotation, Vec3::one(), NavArea::Walkable);
}

}  // namespace

void gatherStaticColliders(Engine& engine, NavBakeInput& in) {
    std::vector<Collider*> colliders;
    engine.findAll(colliders);
    // What each object says about its colliders, looked up once per object: an object with
    // thousands of colliders would otherwise search its components once per collider.
    struct ObjectFacts {
        bool ownSource = false;  ///< marked as its own navmesh source
        bool moves = false;      ///< under a body
    };
    std::unordered_map<const SceneObject*, ObjectFacts> facts;
    for (Collider* c : colliders) {
        if (!c->isLive() || c->isTrigger()) continue;
        const SceneObject& o = c->object();
        // Inserts default facts only on the first meeting with an object, and `fresh` limits the
        // component searches to that moment.
        auto [found, fresh] = facts.try_emplace(&o);
        if (fresh) {
            auto* marked = o.getComponent<NavMeshSource>();
            // A disabled source does not claim the object, so its colliders are still gathered.
            found->second.ownSource = marked && marked->enabled();
            found->second.moves = o.getComponentInParent<Body>() != nullptr;
        }
        if (found->second.ownSource) continue;
        // Mesh colliders are kept even under a body; other shapes there are skipped.
        if (c->shape() != ColliderShape::Mesh && found->second.moves) continue;
        Vec3 s = o.lossyScale();
        Vec3 as{std::abs(s.x), std::abs(s.y), std::abs(s.z)};
        Quat r = o.rotation();
        Vec3 origin = o.transformPoint(c->center());
        switch (c->shape()) {
            case ColliderShape::Box: {
                // A size of 2,4,2 under scale -1,0.5,1 gives half extents 1,1,1.
                Vec3 h = scale(static_cast<BoxCollider*>(c)->size(), as) * 0.5f;
                in.addBox(origin, {std::abs(h.x), std::abs(h.y), std::abs(h.z)}, r,
                          NavArea::Walkable);
                break;
            }
            case ColliderShape::Sphere: {
                // A sphere stays round under uneven scale by taking the largest axis: radius 0.5
                // at scale 1,3,2 becomes 1.5.
                float radius =
                    static_cast<SphereCollider*>(c)->radius() * std::max({as.x, as.y, as.z});
                addRound(in, origin, r, radius, 0);
                break;
            }
            case ColliderShape::Capsule: {
                auto* cap = static_cast<CapsuleCollider*>(c);
                float radius = cap->radius() * std::max(as.x, as.z);
                // Half the length of the straight part, as height includes both caps: height 2 and
                // radius 0.5 give 0.5. A capsule shorter than its caps is clamped to 0 and becomes
                // a sphere.
                float stretch = std::max(0.0f, cap->height() * as.y * 0.5f - radius);
                addRound(in, origin, r, radius, stretch);
                break;
            }
            case ColliderShape::Mesh: {
                auto* m = static_cast<MeshCollider*>(c);
                // Passes the signed scale, unlike the symmetric shapes, since absolute values
                // would lose a mirrored mesh's orientation.
                in.addMesh(m->vertices(), m->indices(), origin, r, s, NavArea::Walkable);
                break;
            }
        }
    }
}

}  // namespace grit
