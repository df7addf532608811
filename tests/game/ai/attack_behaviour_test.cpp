// The attack behaviour on a real navmesh: the distance kept without the slot, closing in and
// striking with it, a wall that stops the strike, strafing, backing away, calling others for
// help, giving up a target, and the start-up check of the back-off distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/ai/attack_slots.h"
#include "game/ai/behaviours/alert_state_behaviour.h"
#include "game/ai/behaviours/attack_state_behaviour.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

using Strafe = AttackStateBehaviour::StrafeDirection;

/// Counts the strikes announced through the attack event.
class StrikeCounter : public grit::Component {
  public:
    int strikes = 0;
    void Struck() { ++strikes; }
    // Reflection exposes Struck by its string name, the same string fighter() puts in attackEvent.
    // Rename one and the other must follow, or the strike count no longer tracks the event.
    static void reflect(grit::TypeBuilder<StrikeCounter>& t) {
        t.method("Struck", &StrikeCounter::Struck);
    }
};

// Height is left out, so a small vertical offset between agent and target does not disturb the
// distance checks: (0, 0, 0) to (3, 1, 4) gives 5.
float flatDistance(const grit::SceneObject& a, const grit::SceneObject& b) {
    const Vec3 d = a.position() - b.position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

class AttackBehaviour : public AiScene {
  protected:
    // The order matters: the base set-up creates the engine systems, StrikeCounter has to be a
    // known type before fighter() adds one, and the ground must exist before bake() reads the
    // static boxes. Objects added by the tests come later and so leave the navmesh as it is.
    void SetUp() override {
        AiScene::SetUp();
        engine.types().add<StrikeCounter>("StrikeCounter");
        ground();
        bake();
    }

    /// An agent with the real attack behaviour (one 1.5 s strike announced to a counter) and
    /// stubs for its other states; a kinematic capsule on the enemy layer.
    VigilAI& fighter(const char* name, Vec3 feet, float yaw = 0) {
        // The last argument turns off the base fixture's stubs. They would include one for the
        // attack slot, which has to go to the real behaviour added below.
        VigilAI& ai = agent(name, feet, yaw, false);
        grit::SceneObject& o = ai.object();
        using S = AIStateBehaviour::Slot;
        for (S s : {S::Normal, S::Alert, S::Hit})
            o.addComponent<StubBehaviour>().role = s;
        // The object's origin is at its feet, so a 1.8 m capsule centred at 0.9 m stands exactly
        // on the ground. The 0.3 m radius matters to the wall cases, which place obstacles within
        // centimetres of it.
        auto& body = o.addComponent<grit::CapsuleCollider>();
        body.setRadius(0.3f);
        body.setHeight(1.8f);
        body.setCenter({0, 0.9f, 0});
        o.addComponent<grit::Body>().setKinematic(true);
        o.addComponent<StrikeCounter>();
        AttackStateBehaviour& b = o.addComponent<AttackStateBehaviour>();
        // One attack in the list makes the choice of attack certain, and its 1.5 s length is the
        // figure that the timing checks in the tests below are built around.
        b.attacks = {{"", 1.5f, 0.25f, false, 0}};
        b.attackEvent = {{{}, "Struck"}};
        return ai;
    }
    static AttackStateBehaviour& behaviour(VigilAI& ai) {
        // The result is dereferenced unchecked, so the agent must come from fighter(); one made by
        // agent() has no AttackStateBehaviour.
        return *ai.object().getComponent<AttackStateBehaviour>();
    }
    static int strikes(VigilAI& ai) { return ai.object().getComponent<StrikeCounter>()->strikes; }
    /// A static wall added after the bake: it blocks queries but not the navmesh.
    grit::SceneObject& wall(Vec3 centre, Vec3 size, float yaw = 0, int layer = kWallsLayer) {
        grit::SceneObject& w = box("Wall", centre, size, layer);
        w.setRotation(Quat::euler(0, yaw, 0));
        return w;
    }
    /// Steps until the agent is in attack with the behaviour running.
    void engage(VigilAI& ai) {
        // A few frames let the agent start, see the target and switch state. Tests call this
        // before using coordinator(), which depends on the behaviour having run with a target. A
        // failed ASSERT here returns from this helper, not from the calling test.
        step(3);
        ASSERT_EQ(ai.state, State::attack);
        ASSERT_TRUE(behaviour(ai).enabled());
    }
};

// ---- Distance without the slot ----

struct KeepCase {
    const char* name;
    float from, to;  // target distance while settling, then after the move
    bool closesIn;
};

// The case names work in squared distances with a kept distance of 5. At 8 m, 64 - 25 = 39 is over
// the margin of 7, so it walks; at 5.5 m, 30.25 - 25 = 5.25 is under it, so it stays; at 6.5 m,
// 42.25 - 25 = 17.25 is over. The switch lies near 5.66 m, not at 5 m.
TEST_F(AttackBehaviour, WithoutTheSlotItHoldsInsideTheKeptDistanceAndClosesInBeyondIt) {
    const KeepCase cases[] = {
        {"held at 4 m", 4, 4, false},
        {"idle, moved to 8 m: 64 - 25 > 5 + 2", 4, 8, true},
        {"idle, moved to 5.5 m: inside the margin", 4, 5.5f, false},
        {"idle, moved to 6.5 m: beyond the margin", 4, 6.5f, true},
    };
    // Each row gets its own lane, 10 m apart: x = -15, -5, 5 and 15 stay on the ground, which
    // reaches 20 m each way.
    float x = -15;
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = fighter("Guard", {x, 0, -10});
        grit::SceneObject& player = target("Player", {x, 0, -10 + c.from});
        engage(ai);
        seconds(0.5);
        EXPECT_NEAR(flatDistance(ai.object(), player), c.from, 1e-3f) << "holds while settling";
        player.setPosition({x, 0, -10 + c.to});
        const Vec3 before = ai.object().position();
        seconds(0.5);
        const float moved = grit::distance(before, ai.object().position());
        if (c.closesIn)
            EXPECT_GT(moved, 1.0f);
        else
            EXPECT_LT(moved, 1e-3f);
        // About one second has passed since the agent engaged, well short of the 5 s cycle, so the
        // slot cannot have been handed out yet. The agent is nevertheless already queued with the
        // target's manager.
        EXPECT_FALSE(ai.isAttacking);
        EXPECT_TRUE(behaviour(ai).coordinator()->IsScheduled(ai));
        // The manager is a component of the player object, so destroying the player also ends its
        // queue and timer. The next row starts a fresh cycle.
        clearRow({&player, &ai.object()});
        x += 10;
    }
}

// ---- The slot and the strike ----

TEST_F(AttackBehaviour, TheSlotHolderClosesInStrikesOnceAndFreesTheSlotAfterTheStrike) {
    VigilAI& ai = fighter("Guard", {0, 0, 0});
    // 40 is a marker value that differs from the 0 used during a strike, so the later checks can
    // tell a restored priority from one left at 0.
    ai.object().getComponent<grit::NavAgent>()->priority = 40;
    grit::SceneObject& player = target("Player", {0, 0, 4});
    engage(ai);
    AttackStateBehaviour& b = behaviour(ai);
    VigilAIEnemyManager* manager = b.coordinator();
    ASSERT_EQ(manager, player.getComponent<VigilAIEnemyManager>());

    // Cycles are 5 s long; the extra 0.1 s puts the check just past the boundary.
    seconds(5.1);  // the coordinator's first cycle hands out the slot
    ASSERT_TRUE(ai.isAttacking);
    // Steps until a strike begins, giving up after 384 frames so that a strike that never comes
    // fails the test instead of hanging it. It is used twice, and the second call has to wait
    // across the next cycle boundary.
    auto untilStrike = [&] {
        for (int i = 0; i < 64 * 6 && !b.striking(); ++i)
            step();
        ASSERT_TRUE(b.striking());
        step();  // the strike's own timer has run once
    };
    untilStrike();
    EXPECT_LE(flatDistance(ai.object(), player), 1.0f + 1e-3f) << "struck from attackDistance";
    EXPECT_EQ(strikes(ai), 1);
    EXPECT_EQ(ai.navmeshAgent->priority, 0) << "others give way while it strikes";

    // The strike lasts 1.5 s. One frame has already run, so 1.4 s more is still inside it, and the
    // further 0.15 s brings the total to at least 1.55 s, just past its end.
    seconds(1.4);
    EXPECT_TRUE(ai.isAttacking);
    EXPECT_EQ(strikes(ai), 1) << "one strike per slot";
    seconds(0.15);
    EXPECT_FALSE(ai.isAttacking) << "slot freed after attackDuration";
    EXPECT_FALSE(b.striking());
    EXPECT_EQ(ai.navmeshAgent->priority, 40);
    seconds(1.5);
    EXPECT_EQ(strikes(ai), 1) << "no strike before the next cycle";
    EXPECT_LE(flatDistance(ai.object(), player), 1.5f) << "inside the kept distance: it holds";

    // Switched off mid-strike (a hit), the avoidance priority comes back.
    untilStrike();
    EXPECT_EQ(strikes(ai), 2);
    EXPECT_EQ(ai.navmeshAgent->priority, 0);
    // Leaving the attack state disables the behaviour before the strike's timer runs out, so the
    // priority has to be restored on the way out and not just at the normal end of a strike.
    ai.SetState(State::hit);
    step();
    EXPECT_FALSE(b.enabled());
    EXPECT_EQ(ai.navmeshAgent->priority, 40);
    EXPECT_EQ(manager, b.coordinator());
}

struct StrikeCase {
    const char* name;
    bool wall;
    bool withAttacks;
    int strikes;
    // Read four frames after the slot is given, far less than a 1.5 s strike. True therefore
    // covers both an agent in mid-strike and one still waiting behind the wall.
    bool slotKept;
};

TEST_F(AttackBehaviour, AStrikeNeedsAClearLineAndAtLeastOneAttack) {
    const StrikeCase cases[] = {
        {"clear line", false, true, 1, true},
        {"wall between centre and target", true, true, 0, true},
        {"no attacks frees the slot", false, false, 0, false},
    };
    float x = -15;
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = fighter("Guard", {x, 0, 0});
        ai.vision.layersToDetect = 1u << kTerrainLayer;  // sight passes the wall, the strike not
        if (!c.withAttacks) behaviour(ai).attacks.clear();
        // Seen from 3 m (too close and low for the normal cone), then come near.
        grit::SceneObject& player = target("Player", {x, 0, 3});
        engage(ai);
        player.setPosition({x, 0, 0.9f});
        // The wall fills z = 0.475 to 0.525, inside the gap between the two capsules, whose facing
        // sides are at 0.3 and 0.6. It goes up after engage() so that the agent has already found
        // its target.
        grit::SceneObject* w = c.wall ? &wall({x, 1.5f, 0.5f}, {2, 3, 0.05f}) : nullptr;
        step(2);
        // Gives the slot directly, with no wait for the manager's cycle. At 0.9 m the target is
        // already within the 1 m attack distance, so the agent has no reason to move.
        ai.Attack();
        step(4);
        EXPECT_EQ(strikes(ai), c.strikes);
        EXPECT_EQ(behaviour(ai).striking(), c.strikes > 0);
        EXPECT_EQ(ai.isAttacking, c.slotKept);
        EXPECT_NEAR(ai.object().position().z, 0, 0.05f) << "held position";
        clearRow({&player, &ai.object(), w});
        x += 10;
    }
}

TEST_F(AttackBehaviour, IntervalAttackersStrikeByThemselvesWithoutTheSlot) {
    VigilAI& ai = fighter("Guard", {0, 0, 0});
    AttackStateBehaviour& b = behaviour(ai);
    b.attackInIntervals = true;
    // Equal ends turn the random range into a fixed 0.5 s. With a 1.5 s strike, strikes start at
    // least 2 s apart: the first no sooner than 0.5 s, the second 2.5 s, the third 4.5 s. That
    // allows one by the first check and two by the second, at 4 s.
    b.attackInIntervalsTime = {0.5f, 0.5f};
    target("Player", {0, 0, 3});
    engage(ai);
    ASSERT_NE(b.coordinator(), nullptr);
    seconds(1.5);
    EXPECT_EQ(strikes(ai), 1) << "after the first interval";
    // The manager exists, but an interval attacker does not join its queue, so it takes no turn
    // from the others.
    EXPECT_FALSE(b.coordinator()->IsScheduled(ai));
    seconds(2.5);
    EXPECT_EQ(strikes(ai), 2) << "a new interval after the strike";
}

TEST_F(AttackBehaviour, HoldingPositionItTurnsInPlaceToATargetBehindOnlyWhenAsked) {
    for (bool turn : {true, false}) {
        SCOPED_TRACE(turn ? "turns" : "stays facing ahead");
        VigilAI& ai = fighter("Guard", {0, 0, 0});
        behaviour(ai).turnToTarget = turn;
        grit::SceneObject& player = target("Player", {0, 0, 4});
        engage(ai);
        // Still 4 m away and so inside the kept distance: the agent has no cause to walk, and any
        // change must come from turning.
        player.setPosition({0, 0, -4});
        seconds(1.5);
        // The dot product is 1 when facing the target's new place and -1 when still facing ahead.
        // 0.97 allows about 14 degrees of error, and -0.99 about 8.
        const float facing = grit::dot(ai.object().forward(), Vec3{0, 0, -1});
        if (turn)
            EXPECT_GT(facing, 0.97f);
        else
            EXPECT_LT(facing, -0.99f);
        const Vec3 at = ai.object().position();
        EXPECT_LT(std::hypot(at.x, at.z), 1e-3f) << "in place";
        clearRow({&player, &ai.object()});
    }
}

// ---- Strafing ----

TEST_F(AttackBehaviour, AnEndlessStrafeGoesOnUntilBlockedAndATimedOneStops) {
    struct Case {
        const char* name;
        grit::Vec2 time;
        bool stops;
    } cases[] = {{"(-1, -1) is endless", {-1, -1}, false}, {"one second", {1, 1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = fighter("Guard", {0, 0, 0});
        grit::SceneObject& player = target("Player", {0, 0, 4});
        AttackStateBehaviour& b = behaviour(ai);
        b.strafe = true;
        b.strafeDirection = Strafe::Right;
        b.strafeTime = c.time;
        b.strafeWaitTime = {0.1f, 0.1f};
        engage(ai);
        // Must come after engage(), since the manager is reached through the running behaviour.
        // Holding the slot would send the agent in to strike and break off the strafe.
        b.coordinator()->attackTimer = 1e6f;  // never handed the slot
        seconds(0.5);
        ASSERT_TRUE(b.strafing());
        bool stopped = false;
        for (int i = 0; i < 6 * 64; ++i) {
            step();
            // The flag latches because a timed strafe starts again after its 0.1 s wait; looking
            // at the last frame alone could miss the pause.
            stopped = stopped || !b.strafing();
        }
        EXPECT_EQ(stopped, c.stops);
        EXPECT_GT(grit::distance(ai.object().position(), {0, 0, 0}), 2.0f) << "it moved round";
        EXPECT_NEAR(flatDistance(ai.object(), player), 4, 1.0f) << "round the target";
        clearRow({&player, &ai.object()});
    }
}

// The walls are 0.2 m thick, so one centred 1.3 m away has its near face at 1.2 m, 0.9 m from the
// capsule's side. The post's near face is at 0.45 m, 0.15 m from the capsule, and it is just 0.4 m
// long, so the check has to notice a small obstacle right beside the body too.
TEST_F(AttackBehaviour, ABlockedStrafeStopsOrSwitchesSides) {
    struct Case {
        const char* name;
        Strafe direction;
        float wallAt;      // metres to the side of the character's centre
        float wallLength;  // along its facing
        bool switches;
    } cases[] = {{"one side only: stops", Strafe::Right, 1.3f, 4, false},
                 {"left and right: switches sides", Strafe::LeftAndRight, 1.3f, 4, true},
                 {"a post against its side stops it too", Strafe::Right, 0.55f, 0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = fighter("Guard", {0, 0, 0});
        grit::SceneObject& player = target("Player", {0, 0, 4});
        AttackStateBehaviour& b = behaviour(ai);
        b.strafe = true;
        b.strafeDirection = c.direction;
        b.strafeTime = {-1, -1};
        b.strafeWaitTime = {0.1f, 0.1f};
        b.strafeLayersToAvoid = 1u << kWallsLayer;
        engage(ai);
        seconds(0.5);
        ASSERT_TRUE(b.strafing());
        // A wall close on the side it strafes to.
        const grit::SceneObject& self = ai.object();
        // Sides are numbered 1 for right and 0 for left, hence 1 - side for the opposite one. The
        // side is read while strafing because with LeftAndRight the test cannot know it
        // beforehand.
        const int side = b.strafeSide();
        const Vec3 toSide = self.right() * (side == 1 ? 1.0f : -1.0f);
        // The agent has already circled for a while and turned with the target, so the wall takes
        // its current yaw to run parallel to its facing.
        const float yaw = self.rotation().eulerAngles().y;
        grit::SceneObject& w = wall(self.position() + toSide * c.wallAt + Vec3{0, 1.5f, 0},
                                    {0.2f, 3, c.wallLength}, yaw);
        const Vec3 atWall = self.position();
        seconds(1);
        if (c.switches) {
            EXPECT_EQ(b.strafeSide(), 1 - side);
            EXPECT_TRUE(b.strafing());
            // Movement is projected on the direction of the wall, so a negative value means away
            // from it; -0.5 asks for at least half a metre.
            EXPECT_LT(grit::dot(self.position() - atWall, toSide), -0.5f) << "away from the wall";
        } else {
            EXPECT_EQ(b.strafeSide(), side);
            EXPECT_LT(grit::distance(self.position(), atWall), 0.05f) << "stopped at the wall";
        }
        clearRow({&w, &player, &ai.object()});
    }
}

// ---- Backing away ----

TEST_F(AttackBehaviour, TooCloseItBacksAwayUnlessSomethingIsBehindIt) {
    // Names which layer mask, if any, covers the wall. In the OnNeither row the wall stands there,
    // but neither mask includes it, and as it is not in the navmesh either, the agent backs off
    // regardless.
    enum Wall { None, OnSightLayers, OnAlertObstacleLayers, OnNeither };
    struct Case {
        const char* name;
        bool moveBackwards;
        Wall wall;
        bool backs;
    } cases[] = {
        {"backs away", true, None, true},
        {"wall behind: holds", true, OnSightLayers, false},
        {"the alert behaviour's obstacle behind: holds", true, OnAlertObstacleLayers, false},
        {"a wall on no avoided layer is not looked for", true, OnNeither, true},
        {"option off: holds", false, None, false}};
    float x = -14;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = fighter("Guard", {x, 0, 0});
        // Narrows sight to the terrain layer, so that in the remaining rows the sight mask cannot
        // be what finds the wall.
        if (c.wall != OnSightLayers) ai.vision.layersToDetect = 1u << kTerrainLayer;
        if (c.wall == OnAlertObstacleLayers) {
            auto& alert = ai.object().addComponent<AlertStateBehaviour>();
            alert.obstacleLayers = 1u << kWallsLayer;
            // fighter() has already added a stub for the alert slot, so the pointer is set by hand
            // to the real component whose obstacleLayers this row is about.
            ai.alertStateBehaviour = &alert;
        }
        grit::SceneObject& player = target("Player", {x, 0, 1.5f});
        AttackStateBehaviour& b = behaviour(ai);
        b.moveBackwards = c.moveBackwards;
        b.moveBackwardsDistance = 3;
        // The wall's near face is at z = -0.6 and the capsule's back at -0.3, which leaves 0.3 m.
        // The target at 1.5 m is well inside the 3 m back-off distance, so a free agent would need
        // far more room than that.
        grit::SceneObject* w = c.wall != None ? &wall({x, 1.5f, -0.7f}, {2, 3, 0.2f}) : nullptr;
        engage(ai);
        seconds(1);
        const float d = flatDistance(ai.object(), player);
        if (c.backs) {
            EXPECT_GT(d, 2.5f);
            EXPECT_GT(grit::dot(ai.object().forward(), Vec3{0, 0, 1}), 0.95f) << "faces it";
        } else {
            EXPECT_NEAR(d, 1.5f, 0.05f);
        }
        clearRow({&player, &ai.object(), w});
        x += 7;
    }
}

// ---- Calling for help ----

TEST_F(AttackBehaviour, ACallReachesOnlyIdleListenersWithNoFresherSighting) {
    VigilAI& caller = fighter("Caller", {0, 0, 0});
    AttackStateBehaviour& cb = behaviour(caller);
    cb.callOthers = true;
    cb.callRadius = 8;
    // The delay leaves time to confirm, three frames in, that the listeners are still in normal;
    // the 0.6 s wait further down then passes the first call.
    cb.callOthersTime = 0.5f;
    cb.agentLayersToCall = 1u << kEnemyLayer;
    target("Player", {0, 0, 4});
    grit::SceneObject& decoy = target("Decoy", {15, 0, 15});

    struct Case {
        const char* name;
        bool listens;
        bool ownTarget;
        bool fresherSighting;
        bool outOfReach;
        bool called;
    } cases[] = {
        {"idle listener", true, false, false, false, true},
        {"not listening", false, false, false, false, false},
        {"has a target", true, true, false, false, false},
        {"saw it more recently", true, false, true, false, false},
        {"beyond the radius", true, false, false, true, false},
    };
    std::vector<VigilAI*> others;
    float x = -4;
    for (const Case& c : cases) {
        // Facing away and blind: only the call can bring them.
        VigilAI& o = fighter(c.name, {x, 0, c.outOfReach ? -12.0f : -3.0f}, 180);
        o.vision.pulseRate = 1 << 20;
        behaviour(o).receiveCallFromOthers = c.listens;
        if (c.ownTarget) o.enemyToAttack = &decoy;
        // A time stamp far ahead of the test's clock, so the caller's sighting is bound to be the
        // older one.
        if (c.fresherSighting) o.captureEnemyTimeStamp = 1e6f;
        others.push_back(&o);
        x += 2;
    }
    step(3);
    ASSERT_EQ(caller.state, State::attack);
    for (VigilAI* o : others)
        ASSERT_EQ(o->state, State::normal);
    seconds(0.6);
    for (size_t i = 0; i < others.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        VigilAI& o = *others[i];
        if (cases[i].called) {
            EXPECT_EQ(o.state, State::attack);
            // The called agent takes over the caller's own sighting point. The others must still
            // have the zero vector, which shows that the call left them untouched and not merely
            // that they stayed in normal.
            EXPECT_TRUE(grit::samePoint(o.checkEnemyPosition, caller.enemyColPoint));
        } else {
            EXPECT_EQ(o.state, State::normal);
            EXPECT_TRUE(grit::samePoint(o.checkEnemyPosition, Vec3{}));
        }
    }
    // The called one walks to the reported point.
    const Vec3 from = others[0]->object().position();
    seconds(0.5);
    EXPECT_LT(grit::distance(others[0]->object().position(), caller.enemyColPoint),
              grit::distance(from, caller.enemyColPoint) - 1);
}

// ---- Losing the target ----

TEST_F(AttackBehaviour, ALostTargetIsSearchedForThenGivenUpToAlert) {
    struct Case {
        const char* name;
        bool tagChange;  // else the target is removed
        bool walks;
    } cases[] = {{"tag no longer hostile: given up at once", true, false},
                 {"gone: its last known point is searched first", false, true}};
    float x = -15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = fighter("Guard", {x, 0, 0});
        // Vision runs once in ten frames here, so a changed tag goes unnoticed until the next
        // pulse. The 12-frame limit below is one full pulse interval plus two frames.
        ai.vision.pulseRate = 10;
        AttackStateBehaviour& b = behaviour(ai);
        grit::SceneObject& player = target("Player", {x, 0, 4});
        step();  // its first frame switches the behaviour off until the agent sees the target
        for (int i = 0; i < 30 && !(ai.state == State::attack && b.enabled()); ++i)
            step();
        step(2);
        ASSERT_EQ(ai.state, State::attack);
        ASSERT_TRUE(b.enabled());
        VigilAIEnemyManager* manager = b.coordinator();
        ASSERT_TRUE(manager && manager->IsScheduled(ai));
        const Vec3 start = ai.object().position();
        if (c.tagChange)
            player.setTag("Civilian");
        else
            engine.destroy(player);
        double waited = 0;
        while (ai.state == State::attack && waited < 3) {
            step();
            waited += grit::test::kDt;
        }
        ASSERT_EQ(ai.state, State::returningToAlert);
        if (c.walks) {
            EXPECT_GT(grit::distance(start, ai.object().position()), 2.0f);
        } else {
            EXPECT_LT(waited, 12 * grit::test::kDt) << "at the next vision pulse";
            EXPECT_LT(grit::distance(start, ai.object().position()), 1e-3f);
        }
        EXPECT_FALSE(manager->IsScheduled(ai)) << "deregistered";
        // timeToReturnAlert defaults to 3 s: after 2.9 s the agent must still be returning, and
        // after 3.05 s it must be in alert.
        seconds(2.9);
        EXPECT_EQ(ai.state, State::returningToAlert);
        seconds(0.15);
        EXPECT_EQ(ai.state, State::alert);
        step();
        EXPECT_FALSE(b.enabled());
        // In the other row the player has already been destroyed, so null is passed for clearRow
        // to skip.
        clearRow({c.tagChange ? &player : nullptr, &ai.object()});
        x += 10;
    }
}

// ---- Start-up check ----

TEST_F(AttackBehaviour, TheBackOffDistanceIsKeptBelowTheKeptDistanceAndTheSightRange) {
    const std::string tooFar =
        "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During Attack "
        "State.";
    const std::string reset = tooFar + " Has been reset to 0.";
    struct Case {
        const char* name;
        float backOff, sightRange, expected;
        const std::string* log;
    } cases[] = {
        {"fine as set", 4, 15, 4, nullptr},
        {"not below the kept distance", 7, 15, 4.5f, nullptr},
        {"at the sight range", 4, 4, 1, &tooFar},
        {"sight range of 3 or less", 4, 3, 0, &reset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grit::LogCapture logs;
        VigilAI& ai = fighter("Guard", {0, 0, 0});
        ai.vision.visionDuringAttackState.sightRange = c.sightRange;
        AttackStateBehaviour& b = behaviour(ai);
        b.moveBackwardsDistance = c.backOff;
        // The check runs in the agent's first frame, so the distances have to be set, and the log
        // capture opened, before this step.
        step();
        EXPECT_FLOAT_EQ(b.moveBackwardsDistance, c.expected);
        EXPECT_EQ(logs.count("Move Backwards Distance"), c.log ? 1 : 0);
        if (c.log) {
            EXPECT_TRUE(logs.contains(*c.log));
        }
        // The short message is the beginning of the long one, so finding it does not tell the two
        // apart. This line does, by comparing the address the row stored with that of the reset
        // text.
        EXPECT_EQ(logs.contains(reset), c.log == &reset);
        clearRow({&ai.object()});
    }
}

TEST_F(AttackBehaviour, SceneFilesSeeEveryFieldWithItsDefault) {
    const grit::TypeInfo* type = engine.types().find("AttackStateBehaviour");
    ASSERT_NE(type, nullptr);
    const char* order[] = {"moveSpeed",
                           "turnSpeed",
                           "idleAnim",
                           "moveAnim",
                           "idleMoveT",
                           "distanceFromEnemy",
                           "attackDistance",
                           "layersCheckOnAttacking",
                           "attacks",
                           "attackEvent",
                           "attackInIntervals",
                           "attackInIntervalsTime",
                           "playAttackIdleAudios",
                           "attackIdleAudiosTime",
                           "callOthers",
                           "callRadius",
                           "agentLayersToCall",
                           "callOthersTime",
                           "showCallRadius",
                           "receiveCallFromOthers",
                           "moveBackwards",
                           "moveBackwardsDistance",
                           "moveBackwardsSpeed",
                           "moveBackwardsAnim",
                           "moveBackwardsAnimT",
                           "turnToTarget",
                           "turnSensitivity",
                           "useTurnAnims",
                           "strafe",
                           "strafeDirection",
                           "strafeSpeed",
                           "strafeTime",
                           "strafeWaitTime",
                           "leftStrafeAnim",
                           "rightStrafeAnim",
                           "strafeAnimT",
                           "strafeLayersToAvoid",
                           "onAttackRotate",
                           "onAttackRotateSpeed",
                           "timeToReturnAlert",
                           "returningToAlertAnim",
                           "returningToAlertAnimT"};
    // Checked fatally first, because the loop indexes both lists by the same i. The list fixes the
    // order as well as the names, so adding, removing or moving a field means editing it too.
    ASSERT_EQ(type->fields.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(type->fields[i].name, order[i]);
    const std::pair<const char*, nlohmann::json> defaults[] = {
        {"layersCheckOnAttacking", 0xFFFFFFFFu}, {"strafeDirection", 2},   {"strafeTime", {3, 5}},
        {"attackInIntervalsTime", {0.5, 3}},     {"turnSensitivity", 0.7}, {"timeToReturnAlert", 3},
    };
    // A sample of the defaults. Numbers are compared as floats, so integers, the layer mask and
    // decimals share one path; ranges are compared element by element after checking that the
    // stored default is an array.
    for (const auto& [name, value] : defaults) {
        const grit::FieldInfo* f = type->field(name);
        ASSERT_NE(f, nullptr) << name;
        if (value.is_array()) {
            ASSERT_TRUE(f->defaultValue.is_array()) << name;
            for (size_t i = 0; i < value.size(); ++i)
                EXPECT_FLOAT_EQ(f->defaultValue[i].get<float>(), value[i].get<float>()) << name;
        } else {
            EXPECT_FLOAT_EQ(f->defaultValue.get<float>(), value.get<float>()) << name;
        }
    }
}

}  // namespace
}  // namespace game::test
