#pragma once
// The patrol shared by the normal and alert states: walk to waypoints (or random points around
// the start), idle at each for a drawn time, obey move and stay-idle orders, speak now and then,
// and stop short of an obstacle right in front of a near destination.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/vec.h"
#include "game/ai/audio_scriptable.h"
#include "game/ai/behaviours/ai_state_behaviour.h"

namespace game {

class PatrolBehaviour : public AIStateBehaviour {
  public:
    /// Walking speed (m/s).
    float moveSpeed = 3;
    /// Rotation speed while walking.
    float turnSpeed = 5;
    /// Idle animation states; one is picked at random for each idle.
    std::vector<std::string> idleAnim;
    /// Walking animation state.
    std::string moveAnim;
    /// Cross-fade time of idle and walk.
    float animT = 0.25f;
    /// Idle time, drawn uniformly between x and y seconds.
    grit::Vec2 idleTime{5, 5};
    /// Play this state's clips now and then.
    bool playAudios = false;
    /// Seconds between clips, drawn once before the first frame.
    grit::Vec2 audioTime{10, 20};
    /// Stop early when an obstacle stands between the agent and a near destination.
    bool avoidFacingObstacles = false;
    uint32_t obstacleLayers = 0xFFFFFFFFu;
    /// Length of the obstacle ray, and the destination distance below which it is cast.
    float obstacleRayDistance = 3;
    /// Offset of the ray origin from the character's position (world axes).
    grit::Vec3 obstacleRayOffset;
    bool showObstacleRay = false;

    void onEnabled() override;
    void onFirstFrame() override;
    void onFrame() override;

    /// Stops idling at once; the agent walks on.
    void ForceMove();
    /// Starts an idle (drawn time), then walks on to the next destination.
    void StayIdle();
    /// Copies the idle flag to the agent.
    void SetIdleState();
    void ResetAudio();

    /// The destination being walked to.
    grit::Vec3 destination() const { return waypoint; }
    /// Whether the idle routine holds the agent still.
    bool idling() const { return isIdle; }

  protected:
    /// Fields up to `audioTime`, then the ones after it; the alert state puts its own between.
    template <class T>
    static void reflectHead(grit::TypeBuilder<T>& t);
    template <class T>
    static void reflectTail(grit::TypeBuilder<T>& t);
    template <class T>
    static void reflectMethods(grit::TypeBuilder<T>& t);

    /// The clips this state speaks.
    virtual AudioScriptable::AudioType voiceType() const = 0;
    /// Per-frame extra of a state (the alert state's return timer).
    virtual void afterMove() {}
    /// The agent stands where it is this frame (idle, or a state's own routine).
    virtual bool holdingStill() const { return isIdle; }
    void resetBehaviour() override;

    /// Starts the idle routine; an idle already running is kept unless `restart`.
    void startIdle(bool restart);
    void stopIdling();
    void ChooseDestination();

    grit::Vec3 waypoint;
    bool isIdle = false;
    bool playedAudio = false;
    bool shouldStop = false;
    bool movedToLocation = false;
    float audioTimer = 0;
    float _audioTime = 0;
    float _turnToWP = 0;

  private:
    grit::Sequence Idle();
    grit::Sequence AudioFinished(double seconds);
    void waypointMove();
    void randomMove();
    void audioStep();
    void obstacleRay();
    void dropUnreachableOrder();
    bool firstFrameDone_ = false;
    bool needsFirstDestination_ = false;
};

template <class T>
void PatrolBehaviour::reflectHead(grit::TypeBuilder<T>& t) {
    t.field("moveSpeed", &T::moveSpeed)
        .field("turnSpeed", &T::turnSpeed)
        .field("idleAnim", &T::idleAnim)
        .field("moveAnim", &T::moveAnim)
        .field("animT", &T::animT)
        .field("idleTime", &T::idleTime)
        .field("playAudios", &T::playAudios)
        .field("audioTime", &T::audioTime);
}

template <class T>
void PatrolBehaviour::reflectTail(grit::TypeBuilder<T>& t) {
    t.field("avoidFacingObstacles", &T::avoidFacingObstacles)
        .field("obstacleLayers", &T::obstacleLayers)
        .field("obstacleRayDistance", &T::obstacleRayDistance)
        .field("obstacleRayOffset", &T::obstacleRayOffset)
        .field("showObstacleRay", &T::showObstacleRay);
}

template <class T>
void PatrolBehaviour::reflectMethods(grit::TypeBuilder<T>& t) {
    t.method("ForceMove", &T::ForceMove)
        .method("StayIdle", &T::StayIdle)
        .method("SetIdleState", &T::SetIdleState)
        .method("ResetAudio", &T::ResetAudio);
}

}  // namespace game
