/*
 * Each frame turns the distance to the player into a gait, meaning the animator's "Forward" value
 * and the agent's speed, and then steers by health. Without a player the frame ends before
 * anything but the destination is refreshed; without an AI_Health instance the gait is set but no
 * destination is given.
 */
#include "game/ai/ai_movement.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "game/combat/ai_health.h"
#include "game/common/scene_names.h"

namespace game {

namespace {
constexpr const char* kDestinationTag = "AITrigger";
}

void AI_Movement::onCreated() {
    Instance = this;
    Agent = object().getComponent<grit::NavAgent>();
    destination = engine().findWithTag(kDestinationTag);
}

void AI_Movement::onFirstFrame() {
    Player = engine().findWithTag(tags::Player);
    AI_anim = object().getComponentInChildren<grit::Animator>();
    setForward(0.5f);
}

void AI_Movement::setForward(float value) {
    // The parameter is tested first, so an animator without it is left alone.
    if (grit::Animator* a = AI_anim.get(); a && a->hasParameter("Forward"))
        a->setFloat("Forward", value);
}

void AI_Movement::onFrame() {
    destination = engine().findWithTag(kDestinationTag);
    grit::NavAgent* agent = Agent.get();
    const grit::SceneObject* player = Player.get();
    if (!player) return;
    Distance = (player->position() - object().position()).length();
    // At exactly 15 metres it runs at 3.5; at 15.1 it walks at 1.
    const bool near = Distance <= kRunDistance;
    setForward(near ? 1.0f : 0.5f);
    if (agent) agent->speed = near ? kRunSpeed : kWalkSpeed;
    const AI_Health* health = AI_Health::Instance.get();
    if (!health || !agent) return;
    if (health->health > 0) {
        if (const grit::SceneObject* d = destination.get()) agent->setDestination(d->position());
    } else {
        // Has to follow the gait code, which sets a walking or running speed again every frame.
        agent->speed = 0;
    }
}

}  // namespace game
