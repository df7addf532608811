#pragma once
// The settings the melee attack state and the cover shooter's attack state have in common (closing
// in, calling others, backing away, strafing, returning to alert) and their scene-file fields.
#include <cstdint>
#include <string>

#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace game {

struct EngagementSettings {
    float moveSpeed = 5;
    /// Rotation speed while moving.
    float turnSpeed = 5;
    std::string idleAnim;
    std::string moveAnim;
    /// Cross-fade seconds of the idle and move animations.
    float idleMoveT = 0.25f;
    /// Distance kept while not holding the slot.
    float distanceFromEnemy = 5;
    /// Distance to reach while holding the slot.
    float attackDistance = 1;
    /// Layers that block an attack while holding the slot (with the sight layers).
    uint32_t layersCheckOnAttacking = 0xFFFFFFFFu;

    /// Call agents nearby to the target.
    bool callOthers = false;
    float callRadius = 0;
    /// Layers of the agents to call; also obstacles when backing away.
    uint32_t agentLayersToCall = 0;
    /// Seconds between two calls.
    float callOthersTime = 0;
    bool showCallRadius = false;
    bool receiveCallFromOthers = false;

    /// Back away when the target is nearer than moveBackwardsDistance.
    bool moveBackwards = false;
    float moveBackwardsDistance = 5;
    float moveBackwardsSpeed = 3;
    std::string moveBackwardsAnim;
    float moveBackwardsAnimT = 0.25f;

    /// Circle sideways round the target while holding position.
    bool strafe = false;
    float strafeSpeed = 3;
    /// Seconds of one strafe; (-1, -1) strafes until blocked.
    grit::Vec2 strafeTime{3, 5};
    /// Seconds of the pause before a strafe.
    grit::Vec2 strafeWaitTime{0.2f, 1};
    std::string leftStrafeAnim;
    std::string rightStrafeAnim;
    float strafeAnimT = 0.25f;
    /// Obstacles that stop a strafe.
    uint32_t strafeLayersToAvoid = 0;

    /// Seconds waited at the last known point before returning to alert.
    float timeToReturnAlert = 3;
    /// Animation of that wait (idleAnim when empty).
    std::string returningToAlertAnim;
    float returningToAlertAnimT = 0.25f;
};

// The scene-file fields in groups, so that each component keeps its own order around them.
template <class T>
void reflectApproach(grit::TypeBuilder<T>& t) {
    using E = EngagementSettings;
    t.field("moveSpeed", &E::moveSpeed)
        .field("turnSpeed", &E::turnSpeed)
        .field("idleAnim", &E::idleAnim)
        .field("moveAnim", &E::moveAnim)
        .field("idleMoveT", &E::idleMoveT)
        .field("distanceFromEnemy", &E::distanceFromEnemy)
        .field("attackDistance", &E::attackDistance)
        .field("layersCheckOnAttacking", &E::layersCheckOnAttacking);
}

template <class T>
void reflectCallsAndBackingAway(grit::TypeBuilder<T>& t) {
    using E = EngagementSettings;
    t.field("callOthers", &E::callOthers)
        .field("callRadius", &E::callRadius)
        .field("agentLayersToCall", &E::agentLayersToCall)
        .field("callOthersTime", &E::callOthersTime)
        .field("showCallRadius", &E::showCallRadius)
        .field("receiveCallFromOthers", &E::receiveCallFromOthers)
        .field("moveBackwards", &E::moveBackwards)
        .field("moveBackwardsDistance", &E::moveBackwardsDistance)
        .field("moveBackwardsSpeed", &E::moveBackwardsSpeed)
        .field("moveBackwardsAnim", &E::moveBackwardsAnim)
        .field("moveBackwardsAnimT", &E::moveBackwardsAnimT);
}

/// The strafe's motion, after the "strafe" switch (and whatever a component puts beside it).
template <class T>
void reflectStrafeMotion(grit::TypeBuilder<T>& t) {
    using E = EngagementSettings;
    t.field("strafeSpeed", &E::strafeSpeed)
        .field("strafeTime", &E::strafeTime)
        .field("strafeWaitTime", &E::strafeWaitTime)
        .field("leftStrafeAnim", &E::leftStrafeAnim)
        .field("rightStrafeAnim", &E::rightStrafeAnim)
        .field("strafeAnimT", &E::strafeAnimT)
        .field("strafeLayersToAvoid", &E::strafeLayersToAvoid);
}

template <class T>
void reflectReturnToAlert(grit::TypeBuilder<T>& t) {
    using E = EngagementSettings;
    t.field("timeToReturnAlert", &E::timeToReturnAlert)
        .field("returningToAlertAnim", &E::returningToAlertAnim)
        .field("returningToAlertAnimT", &E::returningToAlertAnimT);
}

}  // namespace game
