#include "game/ai/behaviours/patrol_behaviour.h"

#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/behaviour_voice.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::Vec3;

void PatrolBehaviour::onEnabled() {
    // The first switch-on comes before the behaviour's first frame, which picks the first
    // destination itself once the agent has set up its route.
    VigilAI* a = ai.get();
    if (!a || !firstFrameDone_) return;
    if (a->changedState) {
        a->changedState = false;
    } else if (!a->movedToLocation && !a->waypoints.randomize) {
        a->NextWayPoint();
    }
}

void PatrolBehaviour::onFirstFrame() {
    _audioTime = engine().random().range(audioTime.x, audioTime.y);
    AIStateBehaviour::onFirstFrame();
    firstFrameDone_ = true;
    // The first destination is chosen at the first frame update: by then every component of
    // the character, the agent included, has had its own first-frame set-up.
    needsFirstDestination_ = enabled();
}

void PatrolBehaviour::onFrame() {
    VigilAI* a = ai.get();
    if (!a) return;
    if (needsFirstDestination_) {
        needsFirstDestination_ = false;
        ChooseDestination();
    }
    waypoint = a->endDestination;
    if (a->movedToLocation && isIdle) stopIdling();
    movedToLocation = a->movedToLocation;
    if (a->stayIdle) {
        startIdle(true);
        a->stayIdle = false;
        return;
    }
    if (!holdingStill()) {
        if (a->waypoints.randomize)
            randomMove();
        else
            waypointMove();
    }
    a->isIdle = isIdle;
    audioStep();
    afterMove();
    if (avoidFacingObstacles && !holdingStill()) obstacleRay();
}

void PatrolBehaviour::waypointMove() {
    VigilAI& a = *ai;
    if (a.MoveTo(waypoint, moveSpeed, turnSpeed, moveAnim, animT, "front", 0)) {
        if (movedToLocation) {
            startIdle(false);
        } else if (a.CheckWayPointRotation()) {
            _turnToWP += engine().time().deltaTime;
            if (_turnToWP < a.waypoints.timeBeforeTurning) {
                // No idle clip set: stand in whatever plays rather than index an empty list.
                if (!idleAnim.empty()) a.animManager.Play(idleAnim[0], animT, false);
            } else if (a.WayPointTurning()) {
                startIdle(false);
            }
        } else if (a.WayPointTurning()) {
            startIdle(false);
        }
        return;
    }
    if (isIdle) stopIdling();
    if (!a.isPathReachable) {
        dropUnreachableOrder();
        a.NextWayPoint();
    }
}

void PatrolBehaviour::randomMove() {
    VigilAI& a = *ai;
    if (a.MoveTo(waypoint, moveSpeed, turnSpeed, moveAnim, animT, "front", 0)) {
        startIdle(false);
        return;
    }
    if (isIdle) stopIdling();
    if (!a.isPathReachable) {
        dropUnreachableOrder();
        ChooseDestination();
    }
}

void PatrolBehaviour::dropUnreachableOrder() {
    // An order to a place off the mesh would hold the patrol there for good.
    if (!ai->movedToLocation) return;
    ai->IgnoreMoveToLocation();
    movedToLocation = false;
}

// The arrival conditions hold on every frame the agent stands at its point. Restarting the idle
// routine on each of them would draw a new wait (and a new destination) every frame, so the
// wait would never run out; instead an arrival starts the routine once, the move step stands
// still while it runs, and the agent heads for the destination chosen at its start when the
// wait is over. Orders (stay idle) restart it; a move order ends it.
void PatrolBehaviour::startIdle(bool restart) {
    // Called by name too: only a running behaviour of a found agent idles.
    if (!ai || !isLive() || (isIdle && !restart)) return;
    stopSequences("Idle");
    startSequence(Idle(), "Idle");
}

void PatrolBehaviour::stopIdling() {
    stopSequences("Idle");
    isIdle = false;
}

grit::Sequence PatrolBehaviour::Idle() {
    isIdle = true;
    movedToLocation = false;
    _turnToWP = 0;
    grit::Random& random = engine().random();
    if (!idleAnim.empty()) {
        const int pick = random.range(0, static_cast<int>(idleAnim.size()));
        ai->animManager.Play(idleAnim[static_cast<size_t>(pick)], animT, false);
    }
    const float seconds = random.range(idleTime.x, idleTime.y);
    ChooseDestination();
    co_await grit::wait::seconds(seconds);
    isIdle = false;
}

void PatrolBehaviour::ChooseDestination() {
    VigilAI& a = *ai;
    if (a.movedToLocation) {
        // The order's point is the agent's destination already.
        stopIdling();
    } else if (a.changedState) {
        a.changedState = false;
    } else if (a.waypoints.randomize) {
        a.RandomNavMeshLocation();
    } else {
        a.NextWayPoint();
    }
}

void PatrolBehaviour::audioStep() {
    if (!playAudios || playedAudio) return;
    audioTimer += engine().time().deltaTime;
    if (audioTimer < _audioTime) return;
    // The timer restarts whether or not a clip played, so a character without a voice set is
    // reported once per interval rather than every frame.
    audioTimer = 0;
    const double length = behaviour_voice::playRandom(*ai, voiceType());
    if (length < 0) return;
    playedAudio = true;
    startSequence(AudioFinished(length), "AudioFinished");
}

grit::Sequence PatrolBehaviour::AudioFinished(double seconds) {
    co_await grit::wait::seconds(seconds);
    playedAudio = false;
}

void PatrolBehaviour::obstacleRay() {
    grit::SceneObject& self = object();
    const Vec3 position = self.position();
    const Vec3 to = waypoint - position;
    const float distance = to.length();
    if (distance > obstacleRayDistance || distance < 1e-5f) return;
    if (grit::dot(to * (1.0f / distance), self.forward()) < 0.8f) return;
    grit::PhysicsWorld* physics = engine().system<grit::PhysicsWorld>();
    if (!physics) return;
    // The character's own colliders are not obstacles.
    std::array<grit::RaycastHit, 8> hits;
    const int n = physics->raycastAll(position + obstacleRayOffset, self.forward(),
                                      obstacleRayDistance, hits, obstacleLayers);
    for (int i = 0; i < n; ++i) {
        const grit::SceneObject* hit = hits[static_cast<size_t>(i)].object.get();
        if (hit && hit != &self && !hit->isChildOf(self)) {
            startIdle(false);
            return;
        }
    }
}

void PatrolBehaviour::ForceMove() {
    stopIdling();
}

void PatrolBehaviour::StayIdle() {
    startIdle(true);
}

void PatrolBehaviour::SetIdleState() {
    if (VigilAI* a = ai.get()) a->isIdle = isIdle;
}

void PatrolBehaviour::ResetAudio() {
    playedAudio = false;
    audioTimer = 0;
}

void PatrolBehaviour::resetBehaviour() {
    stopSequences();
    audioTimer = 0;
    isIdle = false;
    playedAudio = false;
    _turnToWP = 0;
}

}  // namespace game
