// The patrol of the normal and alert states: idling at each point for the drawn time before
// walking on, move orders cutting an idle short, facing turns without idle clips, stopping
// short of an obstacle, and the alert state's return to normal.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_source.h"
#include "game/ai/behaviours/set_way_point_to_position.h"
#include "tests/game/ai/behaviour_fixture.h"

namespace game::test {
namespace {

using grit::test::kDt;

/// One stretch of frames the patrol spent idling.
struct IdleSpan {
    double start = 0, end = 0;
    Vec3 where;
    Vec3 destination;  // the point it arrived at
    float drift = 0;   // how far the agent moved during it
};

class PatrolScene : public BehaviourScene {
  protected:
    /// Steps `seconds` and returns the idle stretches of `patrol`.
    std::vector<IdleSpan> recordIdles(PatrolBehaviour& patrol, VigilAI& ai, double seconds) {
        std::vector<IdleSpan> spans;
        bool was = false;
        for (int f = 0; f < static_cast<int>(seconds / kDt); ++f) {
            step();
            const double t = engine.time().time;
            const Vec3 p = ai.object().position();
            if (patrol.idling() && !was) spans.push_back({t, t, p, patrol.destination(), 0});
            if (patrol.idling()) {
                spans.back().end = t;
                spans.back().drift =
                    std::max(spans.back().drift, horizontal(p, spans.back().where));
            }
            was = patrol.idling();
        }
        return spans;
    }
};

TEST_F(PatrolScene, ArrivalIdlesForTheDrawnTimeStandingStillThenWalksOn) {
    const struct {
        const char* name;
        bool randomize;
        grit::Vec2 idleTime;
    } cases[] = {
        {"route", false, {1.5f, 1.5f}},
        {"random", true, {0.5f, 1.25f}},
    };
    float x = -12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = guard(c.name, {x, 0, -6});
        if (c.randomize) {
            ai.waypoints.randomizeRadius = 5;
        } else {
            route(ai, {{x + 3, 0, -6}, {x + 3, 0, -2}, {x, 0, -2}});
        }
        auto& patrol = behaviour<NormalStateBehaviour>(ai);
        patrol.moveSpeed = 3;
        patrol.idleTime = c.idleTime;
        patrol.idleAnim = {"Idle"};
        patrol.moveAnim = "Walk";
        x += 12;
        const auto spans = recordIdles(patrol, ai, 20);
        ASSERT_GE(spans.size(), 3u);
        for (size_t i = 0; i + 1 < spans.size(); ++i) {
            const double length = spans[i].end - spans[i].start + kDt;
            EXPECT_GE(length, c.idleTime.x - kDt) << i;
            EXPECT_LE(length, c.idleTime.y + 2 * kDt) << i;
            EXPECT_LT(spans[i].drift, 0.05f) << i;
            // Each idle ends by heading for another point.
            EXPECT_GT(horizontal(spans[i].destination, spans[i + 1].destination), 1e-3f) << i;
        }
        if (!c.randomize) {
            // The idles happen at the route's points, in order.
            for (size_t i = 0; i < 3; ++i)
                EXPECT_LT(horizontal(spans[i].where, ai.waypoints.waypoints[i]), 1.05f) << i;
        }
        clearRow({&ai.object()});
    }
}

TEST_F(PatrolScene, MoveOrderCutsAnIdleShortAndStayIdleHoldsTheAgent) {
    VigilAI& ai = guard("Guard", {0, 0, 0});
    route(ai, {{3, 0, 0}, {3, 0, 3}});
    auto& patrol = behaviour<NormalStateBehaviour>(ai);
    patrol.idleTime = {100, 100};
    seconds(4);
    ASSERT_TRUE(patrol.idling());
    ASSERT_LT(horizontal(ai.object().position(), {3, 0, 0}), 1.05f);
    EXPECT_TRUE(ai.IsIdle());

    ai.MoveToLocation({-4, 0, 0});
    step(2);
    EXPECT_FALSE(patrol.idling());
    EXPECT_FALSE(ai.IsIdle());
    seconds(5);
    EXPECT_LT(horizontal(ai.object().position(), {-4, 0, 0}), 1.05f);
    EXPECT_TRUE(patrol.idling());  // idles at the ordered point
    EXPECT_FALSE(ai.movedToLocation);

    // A stay-idle order outside an arrival holds the agent for its idle time.
    patrol.idleTime = {1, 1};
    patrol.ForceMove();
    step(5);
    ai.StayIdle();
    step();
    EXPECT_FALSE(ai.stayIdle);
    const Vec3 held = ai.object().position();
    seconds(0.9);
    EXPECT_TRUE(patrol.idling());
    EXPECT_LT(horizontal(ai.object().position(), held), 0.01f);
    seconds(1);
    EXPECT_GT(horizontal(ai.object().position(), held), 0.1f);

    // An order to a place off the navmesh is dropped and the patrol goes on, in either mode.
    for (bool randomize : {false, true}) {
        ai.waypoints.randomize = randomize;
        ai.MoveToLocation({30, 0, 30});
        ASSERT_TRUE(ai.movedToLocation);
        const Vec3 from = ai.object().position();
        seconds(2);
        EXPECT_FALSE(ai.movedToLocation) << randomize;
        EXPECT_GT(horizontal(ai.object().position(), from), 0.5f) << randomize;
    }
}

TEST_F(PatrolScene, FacingTurnWithAndWithoutIdleClipsEndsFacingThePointsDirection) {
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "idle clips" : "no idle clips");
        VigilAI& ai = guard(clips ? "Clips" : "NoClips", {clips ? 6.0f : -6.0f, 0, 0});
        const Vec3 p = ai.object().position();
        route(ai, {p + Vec3{0, 0, 3}, p + Vec3{0, 0, 8}}, false);
        ai.waypoints.waypointsRotation = {{0.5f, 0}, {0, 0}};
        ai.waypoints.timeBeforeTurning = 0.5f;
        auto& patrol = behaviour<NormalStateBehaviour>(ai);
        patrol.idleTime = {100, 100};
        if (clips) patrol.idleAnim = {"Idle", "Hit"};
        grit::LogCapture log;
        bool sawIdleClipWaiting = false;
        for (int f = 0; f < 6 * 64 && !patrol.idling(); ++f) {
            step();
            sawIdleClipWaiting |= ai.animManager.currentState == "Idle";
        }
        ASSERT_TRUE(patrol.idling());
        EXPECT_GT(ai.object().forward().x, 0.96f);  // faces +x, as the point asks
        EXPECT_EQ(sawIdleClipWaiting, clips);
        EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "doesn't exist"));
        clearRow({&ai.object()});
    }
}

TEST_F(PatrolScene, ObstacleRayStopsTheAgentShortOfANearPoint) {
    for (bool avoid : {false, true}) {
        SCOPED_TRACE(avoid ? "avoiding" : "not avoiding");
        VigilAI& ai = guard("Guard", {0, 0, -6});
        route(ai, {{0, 0, -1}, {-5, 0, -6}}, false);
        // A crate on the path: a moving body, so the navmesh runs under it.
        grit::SceneObject& crate = box("Crate", {0, 0.5f, -2.5f}, {1, 1, 1}, kWallsLayer);
        crate.addComponent<grit::Body>().setKinematic(true);
        auto& patrol = behaviour<NormalStateBehaviour>(ai);
        patrol.idleTime = {0.5f, 0.5f};
        patrol.avoidFacingObstacles = avoid;
        patrol.obstacleLayers = 1u << kWallsLayer;
        patrol.obstacleRayOffset = {0, 0.5f, 0};
        float closest = 100;
        for (int f = 0; f < 8 * 64; ++f) {
            step();
            closest = std::min(closest, horizontal(ai.object().position(), {0, 0, -1}));
        }
        if (avoid) {
            EXPECT_GT(closest, 2.0f);  // stopped before the crate
        } else {
            EXPECT_LT(closest, 1.05f);
        }
        // Either way the patrol goes on to the next point.
        EXPECT_LT(horizontal(ai.object().position(), {-5, 0, -6}), 1.05f);
        clearRow({&ai.object(), &crate});
    }
}

TEST_F(PatrolScene, AlertReturnsToNormalAfterItsTimePlusTheReturnAnimation) {
    const struct {
        bool returnToNormal;
        State at12_1;
    } cases[] = {
        {true, State::normal},
        {false, State::alert},
    };
    for (const auto& c : cases) {
        VigilAI& ai = guard("Alert", {0, 0, 0}, 0, true);
        auto& alert = behaviour<AlertStateBehaviour>(ai);
        alert.returnToNormal = c.returnToNormal;
        alert.timeToReturnNormal = 10;
        alert.returningDuration = 2;
        alert.returningAnim = "Idle";
        step();
        ASSERT_EQ(ai.state, State::alert);
        seconds(9.9);
        Vec3 standing;
        float drift = 0;
        for (int f = 0; f < 2 * 64; ++f) {
            step();
            if (alert.returning() && drift == 0) standing = ai.object().position();
            if (alert.returning())
                drift = std::max(drift, horizontal(standing, ai.object().position()) + 1e-6f);
        }
        EXPECT_EQ(ai.state, State::alert);  // 11.9 s
        EXPECT_EQ(alert.returning(), c.returnToNormal);
        seconds(0.2);
        EXPECT_EQ(ai.state, c.at12_1);
        if (c.returnToNormal) {
            // It stood still for the return animation.
            EXPECT_LT(drift, 0.05f);
            step(2);
            EXPECT_TRUE(behaviour<NormalStateBehaviour>(ai).enabled());
            EXPECT_FALSE(alert.enabled());
        }
        clearRow({&ai.object()});
    }
}

/// Hits its agent on the frame the return animation is due to end (it updates after the
/// agent, so the hit lands after the agent's own state switch of that frame).
class LateHitter : public grit::Component {
  public:
    grit::Ref<VigilAI> target;
    double returnSeconds = 0;
    bool fired = false;
    void onFrame() override {
        VigilAI* ai = target.get();
        if (!ai || fired) return;
        auto* alert = ai->object().getComponent<AlertStateBehaviour>();
        const double now = engine().time().time;
        if (alert->returning() && startedAt_ < 0) startedAt_ = now;
        if (startedAt_ >= 0 && now >= startedAt_ + returnSeconds) {
            ai->Hit(nullptr);
            fired = true;
        }
    }

  private:
    double startedAt_ = -1;
};

TEST_F(PatrolScene, PendingReturnToNormalNeverOverridesALaterHit) {
    const struct {
        const char* name;
        bool sameFrame;     // the hit lands in the frame the return ends
        float hitDuration;  // short: back on alert before the old return would have ended
        State at3s;
    } cases[] = {
        {"hit during the return, long hit", false, 10, State::hit},
        {"hit during the return, back on alert", false, 0.2f, State::alert},
        {"hit in the frame the return ends", true, 10, State::hit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = guard("Alert", {0, 0, 0}, 0, true);
        auto& alert = behaviour<AlertStateBehaviour>(ai);
        alert.returnToNormal = true;
        alert.timeToReturnNormal = 1;
        alert.returningDuration = 1;
        behaviour<HitStateBehaviour>(ai).hitDuration = c.hitDuration;
        LateHitter* hitter = nullptr;
        if (c.sameFrame) {
            hitter = &engine.createObject("Hitter").addComponent<LateHitter>();
            hitter->target = &ai;
            hitter->returnSeconds = 1;
        }
        step();
        seconds(1.5);  // the return started at about 1 s
        if (!c.sameFrame) {
            ASSERT_TRUE(alert.returning());
            ai.Hit(nullptr);
        }
        seconds(1.5);  // past the end of the interrupted return
        if (hitter) {
            EXPECT_TRUE(hitter->fired);
        }
        EXPECT_EQ(ai.state, c.at3s);
        clearRow({&ai.object(), hitter ? &hitter->object() : nullptr});
    }
}

TEST_F(PatrolScene, VoiceLinesComeAtTheDrawnIntervalAndAMissingVoiceSetIsReportedPerInterval) {
    VigilAI& voiced = guard("Voiced", {-4, 0, 0}, 0, true);
    voiced.audioScriptable = "ai/grunt_voice.json";
    VigilAI& mute = guard("Mute", {4, 0, 0}, 0, true);
    for (VigilAI* a : {&voiced, &mute}) {
        auto& alert = behaviour<AlertStateBehaviour>(*a);
        alert.playAudios = true;
        alert.audioTime = {1, 1};
    }
    grit::LogCapture log;
    step();
    seconds(0.9);
    EXPECT_FALSE(voiced.agentAudio->isPlaying());
    seconds(0.2);
    EXPECT_TRUE(voiced.agentAudio->isPlaying());
    EXPECT_EQ(voiced.agentAudio->clip.path, "sounds/alarm.wav");
    seconds(2.4);  // three intervals in all
    int reports = 0;
    for (const auto& e : log.entries())
        reports += e.text.find("audio scriptable to play an audio") != std::string::npos;
    EXPECT_EQ(reports, 3);
}

TEST_F(PatrolScene, FirstPatrolPointFollowsTheCharacter) {
    VigilAI& ai = guard("Carried", {0, 0, 0});
    route(ai, {{5, 0, 0}, {5, 0, 5}});
    auto& follow = ai.object().addComponent<SetWayPointToPosition>();
    VigilAI& empty = guard("NoRoute", {-5, 0, 0});
    route(empty, {});
    empty.object().addComponent<SetWayPointToPosition>();
    seconds(1);
    ASSERT_TRUE(follow.enabled());
    EXPECT_LT(horizontal(ai.waypoints.waypoints[0], ai.object().position()), 1e-4f);
    EXPECT_TRUE(empty.waypoints.waypoints.empty());
    EXPECT_FLOAT_EQ(ai.waypoints.waypoints[1].x, 5);
}

}  // namespace
}  // namespace game::test
