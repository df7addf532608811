/*
 * Collects the living agents whose colliders overlap a sphere around the object, orders them by
 * priority level and asks those the noise reaches to look at its position. TriggerDistraction runs
 * the whole sequence, before the first frame or on request, and consults CheckIfReaches for an
 * agent before calling its Distract. Each trigger searches afresh, so nothing is remembered
 * between noises.
 */
#include "game/ai/vigil_ai_distraction.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/vigil_ai.h"

namespace game {

namespace {
// Counts colliders, not agents: an agent built of several takes several places.
constexpr size_t kMaxColliders = 64;

// The point of a collider nearest to the middle of its bounds: the centre of a solid shape.
grit::Vec3 middleOf(const grit::Collider& c) {
    return c.closestPoint(c.bounds().center);
}
}  // namespace

void VigilAIDistraction::onFirstFrame() {
    if (distractOnAwake) TriggerDistraction();
}

int VigilAIDistraction::TriggerDistraction() {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return 0;
    std::array<grit::Ref<grit::Collider>, kMaxColliders> found;
    const int n = world->overlapSphere(object().position(), distractionRadius, found, agentLayers);
    std::vector<VigilAI*> agents;
    for (int i = 0; i < n; ++i) {
        grit::Collider* c = found[static_cast<size_t>(i)].get();
        VigilAI* ai = c ? c->object().getComponent<VigilAI>() : nullptr;
        // The dead hear nothing, and take no one's turn at the clip.
        if (!ai || ai->state == VigilAI::State::death || ai->isDead) continue;
        // An agent found through several colliders must be asked once, since a second request
        // could restart its reaction.
        if (std::find(agents.begin(), agents.end(), ai) == agents.end()) agents.push_back(ai);
    }
    if (agents.empty()) return 0;
    // Ascending order, so back() is the highest level; among equal levels the one found last wins.
    std::stable_sort(agents.begin(), agents.end(), [](const VigilAI* a, const VigilAI* b) {
        return a->priorityLevel < b->priorityLevel;
    });
    const grit::Vec3 at = object().position();
    int asked = 0;
    if (distractOnlyPrioritizedAgent) {
        VigilAI* top = agents.back();
        // The count means asked, not reacted: Distract may still refuse because of the agent's
        // state.
        if (CheckIfReaches(top->object())) top->Distract(at, true), ++asked;
        return asked;
    }
    for (size_t i = 0; i < agents.size(); ++i) {
        if (!CheckIfReaches(agents[i]->object())) continue;
        agents[i]->Distract(at, i == 0);
        ++asked;
    }
    return asked;
}

bool VigilAIDistraction::CheckIfReaches(const grit::SceneObject& agent) {
    if (passThroughColliders) return true;
    const grit::Collider* own = object().getComponent<grit::Collider>();
    const grit::Collider* theirs = agent.getComponent<grit::Collider>();
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!own || !theirs || !world) {
        grit::log::warning("A distraction needs a collider on " + object().name() + " and on " +
                           agent.name() + " to test its reach");
        return false;
    }
    const grit::Vec3 from = middleOf(*own);
    const grit::Vec3 dir = middleOf(*theirs) - from;
    // Coinciding middles give no direction to normalise, and nothing can stand between them.
    if (dir.lengthSquared() < 1e-10f) return true;
    grit::RaycastHit hit;
    if (!world->raycast(from, dir.normalized(), 1e30f, hit, grit::kAllLayers)) return false;
    // The first thing hit may be a child or a parent of the agent's object and still count as the
    // agent.
    const grit::SceneObject* h = hit.object.get();
    return h && (h == &agent || h->isChildOf(agent) || agent.isChildOf(*h));
}

}  // namespace game
