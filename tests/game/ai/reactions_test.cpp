// The short reactions: surprise turns first and attacks after its duration, hits restart their
// animation only past the gap and end on alert or on the hitter, and an alert-tag sighting
// calls the live agents in range and ends on alert.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/ai/behaviour_fixture.h"

namespace game::test {
namespace {

using grit::test::kDt;

class ReactionScene : public BehaviourScene {};

TEST_F(ReactionScene, SurpriseTurnsToTheTargetFirstThenAttacksAfterItsDuration) {
    const struct {
        const char* name;
        Vec3 seen;  // relative to the agent, which faces +z
        int minTurnFrames;
    } cases[] = {
        {"ahead", {0, 0, 5}, 0},
        {"right", {5, 0, 0}, 3},
        {"behind", {0.5f, 0, -5}, 5},
        {"on the very spot", {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = guard(c.name, {0, 0, 0});
        auto& surprise = behaviour<SurprisedStateBehaviour>(ai);
        surprise.anim = "Surprised";
        surprise.duration = 1;
        step();
        ai.enemyPosOnSurprised = ai.object().position() + c.seen;
        ai.SetState(State::surprised);
        int frame = 0, turnedAt = -1, attackAt = -1;
        while (attackAt < 0 && frame < 5 * 64) {
            step();
            ++frame;
            if (turnedAt < 0 && surprise.turned()) {
                turnedAt = frame;
                const Vec3 to = ai.enemyPosOnSurprised - ai.object().position();
                if (to.length() > 0.01f) {
                    EXPECT_GE(grit::dot(ai.object().forward(), to * (1 / to.length())), 0.97f);
                }
            }
            if (turnedAt < 0) {
                EXPECT_NE(ai.animManager.currentState, "Surprised") << frame;
            }
            if (ai.state == State::attack) attackAt = frame;
        }
        ASSERT_GE(turnedAt, 0);
        ASSERT_GE(attackAt, 0);
        EXPECT_GE(turnedAt, c.minTurnFrames + 2);  // switched on, then turning
        // The surprise timer runs only once turned.
        EXPECT_NEAR((attackAt - turnedAt) * kDt, surprise.duration, 2.5 * kDt);
        EXPECT_FALSE(surprise.turned());  // reset for the next surprise
        engine.destroy(ai.object());
        step();
    }
}

/// Counts how often the first layer (re)started `state`.
class StateStarts {
  public:
    void sample(grit::Animator& a, const std::string& state) {
        const auto info = a.currentState(0);
        if (info.name == state && (last_.name != state || info.normalizedTime < last_.time))
            ++count;
        last_ = {info.name, info.normalizedTime};
    }
    int count = 0;

  private:
    struct {
        std::string name;
        float time = 0;
    } last_;
};

TEST_F(ReactionScene, HitsRestartTheAnimationOnlyPastTheGapAndEveryHitExtendsTheState) {
    VigilAI& ai = guard("Hit", {0, 0, 0});
    auto& hit = behaviour<HitStateBehaviour>(ai);
    hit.hitAnim = "Hit";
    hit.hitDuration = 1;
    hit.hitAnimGap = 0.3f;
    step();
    StateStarts starts;
    // Hit times in frames from the first: within the gap, past it, within it again.
    const int hits[] = {0, 6, 32, 38};
    const int lastHit = hits[3];
    int leftAt = -1;
    for (int f = 0; f <= lastHit + 80 && leftAt < 0; ++f) {
        for (int h : hits)
            if (f == h) ai.Hit(nullptr);
        step();
        starts.sample(animator(ai), "Hit");
        if (ai.state != State::hit) leftAt = f;
    }
    EXPECT_EQ(starts.count, 2);  // the first hit and the one past the gap
    ASSERT_GE(leftAt, 0);
    // One second after the last hit, give or take the switch-on frame.
    EXPECT_NEAR((leftAt - lastHit) * kDt, hit.hitDuration, 2.5 * kDt);
    EXPECT_EQ(ai.state, State::alert);  // nobody known hit it
}

TEST_F(ReactionScene, HitStateEndsOnAlertOrOnTheHitter) {
    grit::SceneObject& ahead = target("Ahead", {0, 0, 4});
    grit::SceneObject& behind = target("Behind", {0, 0, -6});
    ahead.setActive(false);  // in sight: only there for the case that holds it
    enum class Hitter { None, Self, Behind };
    const struct {
        const char* name;
        Hitter hitter;
        bool holdsAhead;  // already has the target in front
        float hitDuration;
        bool cancelAttack;
        State after;
        grit::SceneObject* targetAfter;
        bool attackingAfter;
    } cases[] = {
        {"nobody", Hitter::None, false, 0.5f, false, State::alert, nullptr, true},
        {"itself", Hitter::Self, false, 0.5f, true, State::alert, nullptr, false},
        {"the one behind", Hitter::Behind, false, 0.5f, false, State::attack, &behind, true},
        {"another while holding one", Hitter::Behind, true, 0.5f, false, State::attack, &ahead,
         true},
        {"zero duration", Hitter::None, false, 0, true, State::alert, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = guard("Guard", {0, 0, 0});
        auto& hit = behaviour<HitStateBehaviour>(ai);
        hit.hitDuration = c.hitDuration;
        hit.cancelAttackOnHit = c.cancelAttack;
        ahead.setActive(c.holdsAhead);
        step();
        if (c.holdsAhead) ai.SetEnemy(&ahead, false);
        ai.isAttacking = true;
        ai.Hit(c.hitter == Hitter::Self     ? &ai.object()
               : c.hitter == Hitter::Behind ? &behind
                                            : nullptr);
        step();
        EXPECT_EQ(ai.state, State::hit);  // the agent switches the behaviour on
        step();
        EXPECT_EQ(ai.isAttacking, c.attackingAfter);
        if (c.hitDuration == 0) {
            // Over in the behaviour's first frame.
            EXPECT_EQ(ai.state, c.after);
        } else {
            seconds(c.hitDuration - 3 * kDt);
            EXPECT_EQ(ai.state, State::hit);
            seconds(4 * kDt);
            EXPECT_EQ(ai.state, c.after);
        }
        EXPECT_EQ(ai.enemyToAttack.get(), c.targetAfter);
        step(2);
        EXPECT_FALSE(hit.enabled());
        EXPECT_FALSE(ai.hitEnemy);  // forgotten when switched off
        engine.destroy(ai.object());
        step();
    }
}

TEST_F(ReactionScene, AlertTagCallReachesOnlyLiveAgentsInRangeThenGoesOnAlert) {
    VigilAI& caller = guard("Caller", {0, 0, 0});
    auto& tag = caller.object().addComponent<AlertTagBehaviour>();
    tag.callOtherAgents = true;
    tag.callRange = 10;
    tag.otherAgentsLayers = 1u << kEnemyLayer;
    tag.finishedAnim = "Idle";
    tag.finishedDuration = 2;
    caller.vision.alertTags = {{"Noise", &tag, ""}};
    VigilAI& near = guard("Near", {5, 0, 0});
    VigilAI& dead = guard("Dead", {-5, 0, 0});
    VigilAI& far = guard("Far", {15, 0, 0});
    step();
    dead.Death();
    const Vec3 noise{2, 0, 6};
    caller.sawAlertTagName = "Noise";
    caller.sawAlertTagPos = noise;
    caller.SetState(State::sawAlertTag);
    step(3);
    ASSERT_TRUE(tag.enabled());
    EXPECT_EQ(near.state, State::alert);
    EXPECT_LT(horizontal(near.endDestination, noise), 1e-3f);
    EXPECT_EQ(dead.state, State::death);
    EXPECT_FALSE(dead.changedState);
    EXPECT_FALSE(dead.movedToLocation);
    EXPECT_FALSE(dead.navmeshAgent->enabled());
    EXPECT_EQ(far.state, State::normal);
    EXPECT_FALSE(far.movedToLocation);
    EXPECT_EQ(caller.state, State::sawAlertTag);

    seconds(2);
    EXPECT_EQ(caller.state, State::alert);  // the look-round is over
    seconds(3);
    // The called agent walked to the noise and stands there.
    EXPECT_LT(horizontal(near.object().position(), noise), 1.05f);
    EXPECT_TRUE(near.IsIdle());
    EXPECT_EQ(dead.state, State::death);
}

TEST_F(ReactionScene, AlertTagWalksToTheObjectFirstUnlessUnreachableAndNeedsTheAlertBehaviour) {
    // Walking there first: the look-round starts on arrival.
    VigilAI& ai = guard("Checker", {0, 0, 0});
    auto& tag = ai.object().addComponent<AlertTagBehaviour>();
    tag.checkLocation = true;
    tag.finishedDuration = 1;
    ai.vision.alertTags = {{"Noise", &tag, ""}};
    step();
    const Vec3 noise{0, 0, 6};
    ai.sawAlertTagName = "Noise";
    ai.sawAlertTagPos = noise;
    ai.SetState(State::sawAlertTag);
    int arrivedAt = -1, alertAt = -1;
    for (int f = 0; f < 6 * 64 && alertAt < 0; ++f) {
        step();
        if (arrivedAt < 0 && horizontal(ai.object().position(), noise) <= 1.0f) arrivedAt = f;
        if (ai.state == State::alert) alertAt = f;
    }
    ASSERT_GE(arrivedAt, 0);
    ASSERT_GE(alertAt, 0);
    EXPECT_NEAR((alertAt - arrivedAt) * kDt, tag.finishedDuration, 3 * kDt);

    // A spot off the navmesh is looked at from where the agent stands.
    ai.sawAlertTagPos = {30, 0, 30};
    ai.SetState(State::sawAlertTag);
    const Vec3 stood = ai.object().position();
    seconds(tag.finishedDuration + 4 * kDt);
    EXPECT_EQ(ai.state, State::alert);
    EXPECT_LT(horizontal(stood, ai.object().position()), 0.3f);

    // A character without the alert behaviour says so once and stays put.
    VigilAI& bare = agent("Bare", {-6, 0, 0});
    auto& lone = bare.object().addComponent<AlertTagBehaviour>();
    bare.vision.alertTags = {{"Noise", &lone, ""}};
    step();
    grit::LogCapture log;
    bare.sawAlertTagName = "Noise";
    bare.SetState(State::sawAlertTag);
    seconds(3);
    EXPECT_EQ(bare.state, State::sawAlertTag);
    int said = 0;
    for (const auto& e : log.entries())
        said += e.text.find("Alert State Behaviour must be added") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// A guard written as a template: its alert-tag behaviour comes first among its behaviours, so
// the vision entry's reference to the guard's own object picks it.
constexpr const char* kAlarmGuard = R"({
 "format": "gritline-template", "version": 1,
 "object": {
  "name": "AlarmGuard", "id": "guard", "tag": "Enemy", "layer": 9,
  "components": [
   {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}},
   {"type": "Body", "fields": {"isKinematic": true, "useGravity": false}},
   {"type": "NavAgent", "fields": {"radius": 0.4}},
   {"type": "AlertTagBehaviour", "fields": {"checkLocation": true, "finishedAnim": "Idle",
     "finishedDuration": 1, "callOtherAgents": true, "callRange": 10,
     "otherAgentsLayers": 512}},
   {"type": "VigilAI", "fields": {"useNormalStateOnAwake": true,
     "warnEmptyBehavioursOnStart": false,
     "vision": {"hostileTags": ["Player"], "hostileAndAlertLayers": 256, "pulseRate": 0,
       "alertTags": [{"alertTag": "Alarm", "behaviourScript": {"ref": "#guard"},
                      "fallBackTag": "SeenAlarm"}]}}},
   {"type": "NormalStateBehaviour", "fields": {"idleTime": [1, 1]}},
   {"type": "AlertStateBehaviour", "fields": {"idleTime": [1, 1]}},
   {"type": "HitStateBehaviour", "fields": {"hitAnim": "Hit", "hitDuration": 0.35}}
  ]
 }
})";

TEST_F(ReactionScene, AlarmInSightSendsATemplateGuardThroughItsAlertTagBehaviour) {
    content->addText("templates/test_alarm_guard.json", kAlarmGuard);
    grit::LogCapture log;
    grit::SceneObject* made =
        content->instantiate("templates/test_alarm_guard.json", {0, 0, 0}, Quat::identity());
    ASSERT_NE(made, nullptr);
    VigilAI& ai = *made->getComponent<VigilAI>();
    AlertTagBehaviour* tag = made->getComponent<AlertTagBehaviour>();
    ASSERT_EQ(ai.vision.alertTags.size(), 1u);
    EXPECT_EQ(ai.vision.alertTags[0].behaviourScript.get(), tag);
    VigilAI& helper = guard("Helper", {5, 0, 0});
    grit::SceneObject& alarm = box("Alarm", {0, 0.5f, 6}, {0.5f, 1, 0.5f}, kPlayerLayer);
    alarm.setTag("Alarm");

    std::vector<State> states{ai.state};
    float nearestToAlarm = 100;
    for (int f = 0; f < 8 * 64; ++f) {
        step();
        if (ai.state != states.back()) states.push_back(ai.state);
        if (ai.state == State::sawAlertTag)
            nearestToAlarm =
                std::min(nearestToAlarm, horizontal(ai.object().position(), {0, 0, 6}));
    }
    const std::vector<State> want{State::normal, State::sawAlertTag, State::alert};
    EXPECT_EQ(states, want);
    EXPECT_EQ(alarm.tag(), "SeenAlarm");    // noticed once
    EXPECT_LT(nearestToAlarm, 0.85f);       // it went to look
    EXPECT_EQ(helper.state, State::alert);  // and called the guard beside it
    EXPECT_FALSE(log.contains(grit::LogLevel::Error, ""));
}

}  // namespace
}  // namespace game::test
