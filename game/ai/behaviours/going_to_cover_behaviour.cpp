/*
 * Runs a cover shooter's search for cover and its stay there. While no obstacle is claimed,
 * onFrame calls FindCover, which filters nearby colliders, sorts them by distance and takes the
 * first for which hiddenPointBy finds a usable navmesh edge. A claim lives in two places that must
 * agree: props_ here and occupiedBy on the obstacle's VigilAICoverManager; chooseCover sets both
 * and ReleaseCover clears both. Once MoveTo reports arrival, takeCover poses the agent and checks
 * whether the target sees it. Speeds, the attack timer and the fallback fight come from the
 * CoverShooterBehaviour.
 */
#include "game/ai/behaviours/going_to_cover_behaviour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/math/quat.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/behaviour_helpers.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/cover_manager.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::SceneObject;
using grit::Vec3;
using State = VigilAI::State;
using Decision = CoverShooterBehaviour::CoverBlownDecision;

namespace {

/// Nearer than this to the cover point the agent stops settling into it.
constexpr float kSettledDistance = 0.15f;

// Height is ignored, so a difference in level between the agent's origin and the navmesh point
// cannot keep it from settling.
float flatDistanceSq(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

void GoingToCoverBehaviour::reflect(grit::TypeBuilder<GoingToCoverBehaviour>& t) {
    using G = GoingToCoverBehaviour;
    t.field("coverLayers", &G::coverLayers)
        .field("hideSensitivity", &G::hideSensitivity)
        .field("searchDistance", &G::searchDistance)
        .field("showSearchDistance", &G::showSearchDistance)
        .field("minCoverHeight", &G::minCoverHeight)
        .field("highCoverHeight", &G::highCoverHeight)
        .field("highCoverAnim", &G::highCoverAnim)
        .field("lowCoverHeight", &G::lowCoverHeight)
        .field("lowCoverAnim", &G::lowCoverAnim)
        .field("coverAnimT", &G::coverAnimT)
        .field("rotateToCoverNormal", &G::rotateToCoverNormal)
        .field("rotateToCoverSpeed", &G::rotateToCoverSpeed)
        .field("onlyAttackAfterCover", &G::onlyAttackAfterCover);
}

CoverShooterBehaviour* GoingToCoverBehaviour::shooter() {
    // The agent's own reference comes first, then a component on this object. The result is
    // cached, and a failed lookup is repeated on the next call, so callers must allow for null.
    if (!coverShooter_) {
        if (ai)
            coverShooter_ = dynamic_cast<CoverShooterBehaviour*>(ai->coverShooterBehaviour.get());
        if (!coverShooter_) coverShooter_ = object().getComponent<CoverShooterBehaviour>();
    }
    return coverShooter_.get();
}

void GoingToCoverBehaviour::resetBehaviour() {
    // Switched off (another state, death, the agent or its object switched off): the obstacle
    // is free again, or it would stay blocked for every other agent.
    ReleaseCover();
    // lastCover_ is kept on purpose. Clearing noCoverFound_ lets the next stay in this state
    // search on its first frame.
    inCover_ = false;
    noCoverFound_ = false;
    framesSinceSearch_ = 0;
}

void GoingToCoverBehaviour::onFrame() {
    VigilAI* vigil = ai.get();
    CoverShooterBehaviour* cs = shooter();
    // Rebuilt every frame; only takeCover sets it again.
    inCover_ = false;
    if (!vigil || !cs) return;
    cs->callForHelp();
    // Counterpart of the call at the end of takeCover: the two conditions exclude each other, so
    // this class advances the timer at most once a frame.
    if (!onlyAttackAfterCover) cs->attackTimer();
    SceneObject* t = vigil->enemyToAttack.get();
    if (!t) {
        // The cover shooter handles the loss.
        vigil->SetState(State::attack);
        return;
    }
    if (!props_.cover) {
        // A search that found nothing is not repeated every frame: the agent fights from where
        // it stands meanwhile.
        const bool search = !noCoverFound_ || ++framesSinceSearch_ >= kSearchRetryFrames;
        // With kSearchRetryFrames at 8, a failed search is followed by seven frames that only
        // fight, and the eighth searches again.
        if (!search || !FindCover(nullptr)) {
            // Frames that skipped the search must not reset the counter, or it would never reach
            // the limit.
            if (search) {
                noCoverFound_ = true;
                framesSinceSearch_ = 0;
            }
            cs->engage(*t, true);
            return;
        }
        noCoverFound_ = false;
    }
    lastCover_ = props_.cover;
    // Called in cover as well, so takeCover runs again on each frame that MoveTo returns true.
    if (vigil->MoveTo(props_.coverPoint, cs->moveSpeed, cs->turnSpeed, cs->moveAnim, cs->idleMoveT,
                      "front", 0))
        takeCover(*t);
}

// ---- Finding cover ----

bool GoingToCoverBehaviour::FindCover(SceneObject* avoid) {
    VigilAI* vigil = ai.get();
    CoverShooterBehaviour* cs = shooter();
    SceneObject* t = vigil ? vigil->enemyToAttack.get() : nullptr;
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    // Released before anything can fail, so a search without result leaves no claim behind. It
    // also makes the agent's old obstacle count as free again, which is why a caller wanting a
    // different one has to pass it as `avoid`.
    ReleaseCover();
    if (!t || !cs || !world) return false;

    std::array<grit::Ref<grit::Collider>, 20> found{};
    const int n = world->overlapSphere(object().position(), searchDistance,
                                       std::span<grit::Ref<grit::Collider>>(found), coverLayers);
    struct Candidate {
        grit::Collider* collider;
        float distanceSq;
    };
    // Each collider found adds at most one candidate, so the same size is enough.
    std::array<Candidate, 20> candidates{};
    size_t count = 0;
    const float keep2 = cs->distanceFromEnemy * cs->distanceFromEnemy;
    for (int i = 0; i < n; ++i) {
        grit::Collider* c = found[static_cast<size_t>(i)].get();
        if (!c) continue;
        SceneObject& o = c->object();
        // Only obstacles nearer to the target than distanceFromEnemy qualify. At 5 the limit is 25
        // squared: an obstacle 4 away (16) stays, one 6 away (36) is dropped.
        if ((o.position() - t->position()).lengthSquared() >= keep2) continue;
        if (coverHeightOf(*c) < minCoverHeight) continue;
        if (&o == avoid) continue;
        // Obstacles without a manager count as free.
        if (const VigilAICoverManager* m = o.getComponent<VigilAICoverManager>();
            m && m->occupiedBy)
            continue;
        candidates[count++] = {c, (o.position() - object().position()).lengthSquared()};
    }
    // Nearest to the agent first; the stable sort keeps equally distant obstacles in the order the
    // query gave them.
    std::stable_sort(
        candidates.begin(), candidates.begin() + static_cast<long>(count),
        [](const Candidate& a, const Candidate& b) { return a.distanceSq < b.distanceSq; });
    // The navmesh, path and sight tests run only until one obstacle passes, so the nearest usable
    // one wins.
    for (size_t i = 0; i < count; ++i) {
        Vec3 point;
        if (!hiddenPointBy(*candidates[i].collider, *t, point)) continue;
        chooseCover(candidates[i].collider->object(), point,
                    coverHeightOf(*candidates[i].collider));
        return true;
    }
    return false;
}

bool GoingToCoverBehaviour::hiddenPointBy(grit::Collider& obstacle, SceneObject& t, Vec3& point) {
    grit::NavWorld* nav = engine().system<grit::NavWorld>();
    grit::NavMesh* mesh = nav ? nav->mesh() : nullptr;
    CoverShooterBehaviour* cs = shooter();
    if (!mesh || !cs) return false;
    const grit::ColliderBounds b = obstacle.bounds();
    // Grows with the footprint so that the search gets past the obstacle: extents of 1 and 0.5
    // give 3. It limits both the sampling and the edge search.
    const float range = 2 * (b.extents.x + b.extents.z);
    const Vec3 at = obstacle.object().position();
    // The nearest boundary edge to a sample, and whether it hides the agent from `t`.
    auto hiddenEdge = [&](const grit::NavSample& s, Vec3& edge) {
        const grit::NavWallHit wall = mesh->distanceToWall(s.position, range);
        if (!wall.hit) return false;
        edge = wall.position;
        // An edge normal pointing straight away from the target gives -1 and hides; one at right
        // angles gives 0 and, with the default of -0.25, does not. A lower hideSensitivity demands
        // an edge more squarely behind the obstacle.
        return grit::dot(wall.normal, directionOrZero(t.position() - edge)) < hideSensitivity;
    };
    auto usable = [&](Vec3 p) { return ai->IsPathReachable(p) && !cs->SeenFromPoint(p, t); };

    // A failed sample (+infinity) says nothing about this obstacle: it is skipped rather than
    // searched for edges from there.
    const grit::NavSample first = mesh->samplePosition(at, range);
    if (!first.found) return false;
    Vec3 edge;
    if (hiddenEdge(first, edge)) {
        // A hidden edge that is unreachable or seen rejects the obstacle outright; the far side is
        // tried only when the near edge does not hide.
        if (!usable(edge)) return false;
        point = edge;
        return true;
    }
    // The near side faces the target: try the far side.
    const Vec3 away = at - directionOrZero(t.position() - first.position) * 2.0f;
    // For an obstacle at x = 0 and a target far along +x, the sample is taken around x = -2.
    const grit::NavSample far = mesh->samplePosition(away, range);
    if (!far.found || !hiddenEdge(far, edge) || !usable(edge)) return false;
    point = edge;
    return true;
}

void GoingToCoverBehaviour::chooseCover(SceneObject& obstacle, Vec3 point, float height) {
    VigilAICoverManager& m = VigilAICoverManager::For(obstacle);
    // Marks the obstacle as taken for the other agents, whose FindCover skips it from now on.
    m.occupiedBy = &object();
    props_ = {&obstacle, point, height, &m};
}

void GoingToCoverBehaviour::ReleaseCover() {
    // The mark is cleared only while it still names this agent, so a claim held by another one
    // survives.
    if (VigilAICoverManager* m = props_.coverManager.get())
        if (m->occupiedBy.get() == &object()) m->occupiedBy = nullptr;
    props_ = {};
}

// ---- In cover ----

void GoingToCoverBehaviour::takeCover(SceneObject& t) {
    // onFrame has already checked the agent and the cover shooter this frame, so neither is
    // checked again here.
    VigilAI& vigil = *ai;
    inCover_ = true;
    const float dt = engine().time().deltaTime;
    // A height strictly between the two limits starts neither clip: with the defaults, an obstacle
    // of 1.5 leaves the current animation playing.
    if (props_.coverHeight >= highCoverHeight)
        vigil.animManager.Play(highCoverAnim, coverAnimT, false);
    else if (props_.coverHeight <= lowCoverHeight)
        vigil.animManager.Play(lowCoverAnim, coverAnimT, false);
    // Arrival counts from two agent radii away: settle onto the point itself.
    const Vec3 self = object().position();
    if (flatDistanceSq(self, props_.coverPoint) > kSettledDistance * kSettledDistance)
        if (grit::NavAgent* agent = vigil.navmeshAgent.get()) {
            const Vec3 to = props_.coverPoint - self;
            const Vec3 flat = directionOrZero({to.x, 0, to.z});
            // Capped by the remaining distance so the agent cannot overshoot and swing back. At
            // speed 5 and 0.02 s a step is 0.1: from 0.16 away it ends 0.06 away, inside
            // kSettledDistance, and stops.
            const float step = std::min(shooter()->moveSpeed * dt,
                                        std::sqrt(flatDistanceSq(self, props_.coverPoint)));
            agent->move(flat * step);
        }
    if (rotateToCoverNormal) turnToCoverNormal(dt);
    if (coverBlown(t)) {
        CoverShooterBehaviour& cs = *shooter();
        const bool attack =
            cs.coverBlownDecision == Decision::AlwaysAttack ||
            (cs.coverBlownDecision == Decision::Randomize && engine().random().range(0, 2) == 0);
        if (attack) {
            vigil.Attack();
        } else {
            cs.resetAttackTimer();
            // Read before FindCover, whose ReleaseCover empties props_.
            SceneObject* current = props_.cover.get();
            // If nothing else is found, props_ stays empty and the next onFrame searches without
            // `avoid`, so the same obstacle may be picked again.
            FindCover(current);
        }
        return;
    }
    if (onlyAttackAfterCover) shooter()->attackTimer();
}

void GoingToCoverBehaviour::turnToCoverNormal(float dt) {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    SceneObject* cover = props_.cover.get();
    if (!world || !cover) return;
    SceneObject& self = object();
    const Vec3 from = self.position() + Vec3{0, kFeetCastLift, 0};
    const Vec3 dir = directionOrZero(cover->position() - from);
    grit::RaycastHit hit;
    // The length 1e30 is in effect unlimited, and only coverLayers can be hit, so characters on
    // other layers do not block the ray.
    if (dir.lengthSquared() == 0 || !world->raycast(from, dir, 1e30f, hit, coverLayers)) return;
    // Another obstacle in between would supply the wrong normal, so the agent keeps its heading.
    if (!hit.object || !hit.object->isRelatedTo(*cover)) return;
    // Only the heading: forward along the flattened normal, the back to the obstacle.
    const Vec3 n = directionOrZero({hit.normal.x, 0, hit.normal.z});
    // A normal pointing straight up or down has no heading left once flattened.
    if (n.lengthSquared() == 0) return;
    // At 300 degrees per second and 0.02 s the agent turns at most 6 degrees a frame.
    self.setRotation(
        grit::rotateTowards(self.rotation(), grit::Quat::lookRotation(n), rotateToCoverSpeed * dt));
}

bool GoingToCoverBehaviour::coverBlown(SceneObject& t) {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return false;
    const Vec3 lift{0, kFeetCastLift, 0};
    const Vec3 from = t.position() + lift;
    const Vec3 dir = directionOrZero(object().position() + lift - from);
    grit::RaycastHit hit;
    // Cast from the target against all layers, so the first thing in the way decides. Hitting
    // nothing, or standing on the same spot, counts as still covered.
    if (dir.lengthSquared() == 0 || !world->raycast(from, dir, 1e30f, hit, grit::kAllLayers))
        return false;
    const SceneObject* h = hit.object.get();
    // Child objects count as the agent, since its colliders may sit on them.
    return h && (h == &object() || h->isChildOf(object()));
}

}  // namespace game
