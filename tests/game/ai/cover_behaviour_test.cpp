// Cover shooters on a real navmesh: the obstacle search and its claims, the cover heights and
// poses, fighting where no cover qualifies, a coordinator that hands out no slot, the claim
// given back on death and switch-off, a navmesh sample that fails, a blown cover, and bursts of
// real rounds that hurt the player.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"
#include "game/ai/attack_slots.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/behaviours/going_to_cover_behaviour.h"
#include "game/ai/cover_manager.h"
#include "game/ai/demo/shoot.h"
#include "game/combat/agent_gun.h"
#include "game/combat/player_damage_receiver.h"
#include "game/player/third_person_controller.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

using Decision = CoverShooterBehaviour::FirstSightDecision;

/// Counts the single shots announced through the attack event.
class ShotCounter : public grit::Component {
  public:
    int shots = 0;
    void Shot() { ++shots; }
    static void reflect(grit::TypeBuilder<ShotCounter>& t) { t.method("Shot", &ShotCounter::Shot); }
};

float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class CoverScene : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        engine.types().add<ShotCounter>("ShotCounter");
        // A wide yard, so each case has a lane of its own.
        box("Ground", {0, -0.5f, 0}, {110, 1, 40});
    }

    /// A static box standing on the ground, on the walls layer.
    grit::SceneObject& obstacle(const char* name, float x, float z, Vec3 size) {
        return box(name, {x, size.y * 0.5f, z}, size, kWallsLayer);
    }

    /// A cover shooter that sees all round, takes cover on first sight and waits long for its
    /// own attacks; stubs for its other states.
    VigilAI& shooter(const char* name, Vec3 feet, float yaw = 0) {
        VigilAI& ai = agent(name, feet, yaw, false);
        ai.coverShooterMode = true;
        ai.vision.visionDuringNormalState = {360, 30};
        ai.vision.visionDuringAttackState = {360, 30};
        ai.vision.layersToDetect = 0;  // walls do not hide the target from the first look
        grit::SceneObject& o = ai.object();
        using S = AIStateBehaviour::Slot;
        for (S s : {S::Normal, S::Alert, S::Hit, S::Surprised, S::Distracted})
            o.addComponent<StubBehaviour>().role = s;
        auto& c = o.addComponent<grit::CapsuleCollider>();
        c.setRadius(0.3f);
        c.setHeight(1.8f);
        c.setCenter({0, 0.9f, 0});
        o.addComponent<grit::Body>().setKinematic(true);
        o.addComponent<grit::Animator>().controller = "anim/gunman.controller.json";
        o.addComponent<ShotCounter>();
        CoverShooterBehaviour& cs = o.addComponent<CoverShooterBehaviour>();
        cs.firstSightDecision = Decision::TakeCover;
        cs.coverBlownDecision = Decision::TakeCover;
        cs.attackEvery = {100, 100};
        cs.attackEvent = {{{}, "Shot"}};
        cs.shootingAnim = "Shoot";
        cs.idleAnim = "Aim";
        GoingToCoverBehaviour& g = o.addComponent<GoingToCoverBehaviour>();
        g.coverLayers = 1u << kWallsLayer;
        g.lowCoverAnim = "CoverCrouch";
        g.highCoverAnim = "CoverStand";
        return ai;
    }
    static CoverShooterBehaviour& cs(VigilAI& ai) {
        return *ai.object().getComponent<CoverShooterBehaviour>();
    }
    static GoingToCoverBehaviour& cover(VigilAI& ai) {
        return *ai.object().getComponent<GoingToCoverBehaviour>();
    }
    static grit::SceneObject* coverOf(VigilAI& ai) { return cover(ai).coverProps().cover.get(); }
    static int shots(VigilAI& ai) { return ai.object().getComponent<ShotCounter>()->shots; }
    static grit::SceneObject* claimant(grit::SceneObject& o) {
        const VigilAICoverManager* m = o.getComponent<VigilAICoverManager>();
        return m ? m->occupiedBy.get() : nullptr;
    }

    /// A lane per wall height, 26 m apart from x = `x`: a wall 2 m wide and 0.6 m deep, a shooter
    /// 4 m behind it (made ready by `prepare`), a target 8 m in front; then the bake and 5 s, in
    /// which each shooter goes to its cover.
    void lanes(float x, const std::vector<float>& heights, std::vector<grit::SceneObject*>& walls,
               std::vector<VigilAI*>& shooters,
               const std::function<void(size_t, VigilAI&)>& prepare = {}) {
        for (size_t i = 0; i < heights.size(); ++i, x += 26) {
            walls.push_back(&obstacle("Wall", x, -2, {2, heights[i], 0.6f}));
            shooters.push_back(&shooter("Gunman", {x, 0, -6}));
            if (prepare) prepare(i, *shooters.back());
            target("Player", {x, 0, 6});
        }
        bake();
        seconds(5);
    }
};

// ---- Heights and poses ----

struct HeightCase {
    const char* name;
    float height;
    float minCoverHeight;
    bool covers;
    const char* pose;  // the animation state in cover; "" when none of the two cover poses
};

TEST_F(CoverScene, TheObstaclesHeightDecidesWhetherItCoversAndWhetherTheAgentCrouchesOrStands) {
    const HeightCase cases[] = {
        {"1.5 m: cover without a cover pose", 1.5f, 1.25f, true, ""},
        {"1.2 m: lower than 1.25 m, refused", 1.2f, 1.25f, false, ""},
        {"0.9 m with 0.8 m allowed: crouched", 0.9f, 0.8f, true, "CoverCrouch"},
        {"2.2 m: standing", 2.2f, 1.25f, true, "CoverStand"},
    };
    std::vector<grit::SceneObject*> walls;
    std::vector<VigilAI*> agents;
    std::vector<float> heights;
    for (const HeightCase& c : cases)
        heights.push_back(c.height);
    lanes(-39, heights, walls, agents,
          [&](size_t i, VigilAI& ai) { cover(ai).minCoverHeight = cases[i].minCoverHeight; });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        VigilAI& ai = *agents[i];
        if (!cases[i].covers) {
            EXPECT_EQ(coverOf(ai), nullptr);
            EXPECT_EQ(walls[i]->getComponent<VigilAICoverManager>(), nullptr);
            continue;
        }
        ASSERT_EQ(coverOf(ai), walls[i]);
        EXPECT_EQ(claimant(*walls[i]), &ai.object());
        EXPECT_TRUE(cover(ai).inCover());
        EXPECT_EQ(ai.state, State::goingToCover);
        // Behind the wall, seen from the target, and the back turned to it.
        EXPECT_LT(ai.object().position().z, -2.3f);
        EXPECT_LT(ai.object().forward().z, -0.9f);
        const std::string& playing = ai.animManager.currentState;
        if (*cases[i].pose)
            EXPECT_EQ(playing, cases[i].pose);
        else
            EXPECT_TRUE(playing != "CoverCrouch" && playing != "CoverStand") << playing;
    }
}

// ---- Claims ----

TEST_F(CoverScene, TwoAgentsAndOneObstacleTheSecondSkipsItAndFightsWhereItStands) {
    grit::SceneObject& wall = obstacle("Wall", 0, -2, {2, 1.5f, 0.6f});
    VigilAI& first = shooter("First", {-1.5f, 0, -5});
    VigilAI& second = shooter("Second", {1.5f, 0, -6});
    target("Player", {0, 0, 6});
    bake();
    seconds(5);
    ASSERT_EQ(coverOf(first), &wall);
    EXPECT_EQ(claimant(wall), &first.object());
    EXPECT_EQ(coverOf(second), nullptr);
    // No other obstacle: the second holds its ground at its distance.
    EXPECT_EQ(second.state, State::goingToCover);
    const Vec3 at = second.object().position();
    seconds(2);
    EXPECT_LT(flat(at, second.object().position()), 0.5f);
}

TEST_F(CoverScene, WithNoObstacleWithinTheSearchRadiusTheAgentShootsFromWhereItStands) {
    obstacle("FarWall", 0, -14, {2, 1.5f, 0.6f});  // 7 m behind the agent's stop
    VigilAI& ai = shooter("Gunman", {0, 0, -8});
    cs(ai).attackEvery = {1, 1};
    cs(ai).totalAttackTime = {0.5f, 0.5f};
    target("Player", {0, 0, 4});
    bake();
    seconds(6);
    EXPECT_EQ(coverOf(ai), nullptr);
    EXPECT_GT(shots(ai), 2);
    EXPECT_GT(ai.object().position().z, -8.5f) << "it never went back to the far wall";
}

TEST_F(CoverScene, ACoordinatorThatHandsOutNoSlotMeansNoShotEver) {
    VigilAI& ai = shooter("Gunman", {0, 0, -6});
    cs(ai).firstSightDecision = Decision::AlwaysAttack;
    cs(ai).attackEvery = {0.2f, 0.2f};
    grit::SceneObject& player = target("Player", {0, 0, 4});
    player.addComponent<VigilAIEnemyManager>().callEnemies = false;
    bake();
    seconds(10);
    EXPECT_EQ(shots(ai), 0);
    EXPECT_FALSE(ai.isAttacking);
}

struct ReleaseCase {
    const char* name;
    std::function<void(VigilAI&)> act;
};

TEST_F(CoverScene, TheClaimIsGivenBackWhenTheAgentDiesOrIsSwitchedOff) {
    const ReleaseCase cases[] = {
        {"death", [](VigilAI& ai) { ai.Death(); }},
        {"agent switched off", [](VigilAI& ai) { ai.setEnabled(false); }},
        {"character switched off", [](VigilAI& ai) { ai.object().setActive(false); }},
    };
    std::vector<grit::SceneObject*> walls;
    std::vector<VigilAI*> agents;
    lanes(-26, std::vector<float>(std::size(cases), 1.5f), walls, agents);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(claimant(*walls[i]), &agents[i]->object());
        cases[i].act(*agents[i]);
        step();
        EXPECT_EQ(claimant(*walls[i]), nullptr);
    }
}

// ---- The search ----

TEST_F(CoverScene, AnObstacleWhoseNavmeshSampleFailsIsSkipped) {
    grit::SceneObject& wall = obstacle("Wall", 0, -1, {2, 1.5f, 0.6f});
    VigilAI& ai = shooter("Gunman", {0, 0, -6});
    target("Player", {0, 0, 6});
    bake();
    // A thin post put up after the bake, nearer than the wall: the mesh runs on under it, and
    // nothing of the mesh lies within its small sample range of its middle.
    grit::SceneObject& post = obstacle("Post", 0.5f, -3.5f, {0.2f, 2, 0.2f});
    seconds(5);
    EXPECT_EQ(coverOf(ai), &wall);
    EXPECT_EQ(post.getComponent<VigilAICoverManager>(), nullptr);
}

TEST_F(CoverScene, ABlownCoverSendsTheAgentToAnotherObstacle) {
    grit::SceneObject& a = obstacle("WallA", -2, -1, {2, 1.5f, 0.5f});
    grit::SceneObject& b = obstacle("WallB", 3, -1, {2, 1.5f, 0.5f});
    VigilAI& ai = shooter("Gunman", {-2, 0, -5});
    cs(ai).distanceFromEnemy = 14;
    grit::SceneObject& player = target("Player", {-2, 0, 8});
    bake();
    seconds(4);
    ASSERT_EQ(coverOf(ai), &a);
    ASSERT_TRUE(cover(ai).inCover());
    // Round the west end: the agent behind A is in plain view, B's east end is not.
    player.setPosition({-9, 0, -2});
    seconds(4);
    EXPECT_EQ(coverOf(ai), &b);
    EXPECT_EQ(claimant(a), nullptr);
    EXPECT_EQ(claimant(b), &ai.object());
    EXPECT_GT(ai.object().position().x, 3.5f);
}

// ---- Shots ----

TEST_F(CoverScene, BurstsOfRealRoundsHurtThePlayer) {
    VigilAI& ai = shooter("Gunman", {0, 0, -6});
    cs(ai).firstSightDecision = Decision::AlwaysAttack;
    cs(ai).attackEvery = {0.5f, 0.5f};
    cs(ai).totalAttackTime = {1, 1};
    cs(ai).attackEvent = {{{}, "Fire"}};
    cs(ai).attackDistance = 20;
    AgentGun& gun = ai.object().addComponent<AgentGun>();
    gun.bulletTemplate = "templates/combat/bullet_enemy.json";
    gun.spread = 0;
    grit::SceneObject& muzzle = engine.createObject("Muzzle");
    muzzle.setParent(&ai.object(), false);
    muzzle.setLocalPosition({0.1f, 1.4f, 0.5f});

    grit::SceneObject& player = target("Player", {0, 0, 4});
    // Only the player's health is at stake here: its controller stays still.
    ThirdPersonController& controller = player.addComponent<ThirdPersonController>();
    controller.setEnabled(false);
    PlayerDamageReceiver& receiver = player.addComponent<PlayerDamageReceiver>();
    bake();
    seconds(4);
    ASSERT_GT(gun.roundsFired(), 2);
    EXPECT_GT(receiver.hitsTaken(), 0);
    EXPECT_FLOAT_EQ(controller.Health, 100 - 4.0f * static_cast<float>(receiver.hitsTaken()));
    EXPECT_LT(flat(receiver.lastShotFrom(), ai.object().position()), 0.5f);
}

TEST_F(CoverScene, TheCoverHeightAidLogsTheHeightOrTheMissingCollider) {
    grit::LogCapture log;
    grit::SceneObject& crate = obstacle("Crate", 0, 0, {1, 1.5f, 1});
    crate.addComponent<VigilAIGetCoverHeight>();
    engine.createObject("Marker").addComponent<VigilAIGetCoverHeight>();
    EXPECT_TRUE(
        log.contains(grit::LogLevel::Info, "The object with name Crate has a height of: 1.5"));
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "The object with name Marker has no collider."));
}

TEST_F(CoverScene, TheSampleShotDrawsItsLineToTheAimPointForAFifthOfASecond) {
    VigilAI& ai = shooter("Gunman", {0, 0, -6});
    grit::SceneObject& o = ai.object();
    auto& line = o.addComponent<grit::render::LineRenderer>();
    Shoot& shot = o.addComponent<Shoot>();
    grit::SceneObject& gun = engine.createObject("Gun");
    gun.setPosition({0.2f, 1.3f, -5.5f});
    shot.gun = &gun;
    step();
    EXPECT_FALSE(line.enabled());
    cs(ai).hitPoint = {0, 0.3f, 4};
    shot.ShootTarget();
    ASSERT_TRUE(line.enabled());
    ASSERT_EQ(line.positions.size(), 2u);
    EXPECT_TRUE(grit::samePoint(line.positions[0], {0.2f, 1.5f, -5.5f}));
    EXPECT_TRUE(grit::samePoint(line.positions[1], {0, 1.5f, 4}));
    seconds(0.1);
    EXPECT_TRUE(line.enabled());
    seconds(0.15);
    EXPECT_FALSE(line.enabled());
}

}  // namespace
}  // namespace game::test
