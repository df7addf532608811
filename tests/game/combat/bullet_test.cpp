// Projectiles in small physics scenes: each movement type reaching its aim point on a wall and
// on a moving body, fast shots meeting what lies on their way, one entry into a hit volume, the
// impact effect and the stuck bullet hole, ignored contacts, no aim point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/setup/engine_setup.h"
#include "game/combat/bullet.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"
#include "tests/support/vec_expect.h"

namespace game::test {
namespace {

using grit::Quat;
using grit::Vec3;
using MT = Bullet::BulletMovementType;

// The templates hold nothing but a name, which is how the tests find the spawned effect and hole
// again.
constexpr const char* kImpact = R"({"format": "gritline-template", "version": 1,
    "object": {"name": "TestImpact"}})";
constexpr const char* kHole = R"({"format": "gritline-template", "version": 1,
    "object": {"name": "TestHole"}})";

// Reads a projectile's position in the fixed step, after the projectile moved itself.
struct PositionProbe : grit::Component {
    static constexpr int kExecutionOrder = 100;
    // The reference turns false once the projectile is destroyed, so recording simply stops.
    grit::Ref<grit::SceneObject> target;
    std::vector<Vec3> seen;
    void onFixedStep() override {
        if (target) seen.push_back(target->position());
    }
};

// Counts the projectile contacts its object hears.
struct ShotProbe : grit::Component {
    // Two separate counts: entered for trigger volumes, hit for solid contacts. Only objects
    // tagged "Bullet" are counted, the tag that shoot() sets.
    int entered = 0, hit = 0;
    void onTriggerEnter(grit::Collider& other) override {
        entered += other.object().compareTag("Bullet");
    }
    void onCollisionEnter(const grit::Collision& c) override {
        // otherObject can be null, so it is tested before its tag is read.
        hit += c.otherObject && c.otherObject->compareTag("Bullet");
    }
};

// Each test gets its own engine with content and physics. wall() and shoot() build the scene,
// step() runs frames, and find() looks up what the projectile left behind.
class BulletScene : public ::testing::Test {
  protected:
    void SetUp() override {
        const grit::EngineSystems systems =
            grit::setUpEngine(engine, {.parts = grit::kContentPart | grit::kPhysicsPart});
        registerGameTypes(engine.types());
        engine.types().add<PositionProbe>("PositionProbe");
        engine.types().add<ShotProbe>("ShotProbe");
        content = systems.content;
        // These paths must match the ones shoot() writes into DestroyBulletParticle and
        // BulletHole.
        content->addText("templates/test/impact.json", kImpact);
        content->addText("templates/test/hole.json", kHole);
        world = systems.physics;
    }

    grit::SceneObject& wall(Vec3 centre, Vec3 size, const char* tag = "Concrete") {
        grit::SceneObject& o = engine.createObject("Wall");
        o.setPosition(centre);
        // The scale gives the box its size, so a wall reaches half of it to either side of the
        // centre: centre z 10 with depth 1 puts the near face at 9.5. There is no Body, so it
        // stays put.
        o.setLocalScale(size);
        o.setLayer(15);
        o.setTag(tag);
        o.addComponent<grit::BoxCollider>();
        return o;
    }

    /// A projectile as a weapon makes it: at `at` facing `forward`, aim point set before its
    /// first frame.
    Bullet& shoot(MT type, Vec3 at, Vec3 forward, float speed, Vec3 aimPoint = {},
                  Vec3 normal = {}) {
        grit::SceneObject& o = engine.createObject("Projectile");
        o.setPositionAndRotation(at, Quat::lookRotation(forward));
        o.setTag("Bullet");
        o.setLayer(11);
        o.addComponent<grit::SphereCollider>().setRadius(0.03f);
        grit::Body* b = &o.addComponent<grit::Body>();
        b->setMass(0.02f);
        Bullet* bullet = &o.addComponent<Bullet>();
        bullet->MovementType = type;
        bullet->BulletVelocity = speed;
        bullet->DestroyBulletParticle = "templates/test/impact.json";
        bullet->BulletHole = "templates/test/hole.json";
        // Callers that leave out aimPoint and normal store the default vectors here, which is how
        // the tests shoot without an aim point.
        bullet->FinalPoint = aimPoint;
        bullet->DestroyBulletRotation = normal;
        return *bullet;
    }

    grit::SceneObject* find(const char* name) const {
        // Objects already marked for destruction count as gone, even while the engine still lists
        // them. With several of one name the first is returned, so tests that loop must clear
        // leftovers between rounds.
        for (const auto& o : engine.objects())
            if (o->name() == name && !o->destroyPending()) return o.get();
        return nullptr;
    }
    int count(const char* name) const {
        int n = 0;
        for (const auto& o : engine.objects())
            n += o->name() == name && !o->destroyPending();
        return n;
    }
    void step(int frames = 1) { grit::test::stepFrames(engine, frames); }

    grit::Engine engine;
    grit::ContentLibrary* content = nullptr;
    grit::PhysicsWorld* world = nullptr;
};

// Positions after physics steps: a millimetre.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    grit::test::expectNear(a, b, tol);
}

TEST_F(BulletScene, EachMovementTypeHitsTheWallAtTheAimPoint) {
    const Vec3 aim{0.4f, 1.2f, 9.5f};
    const Vec3 normal{0, 0, -1};
    for (MT type : {MT::Physics, MT::Calculated, MT::Teleport}) {
        SCOPED_TRACE(static_cast<int>(type));
        // The near face is at 10 - 0.5 = 9.5, exactly the z of the aim point.
        grit::SceneObject& w = wall({0, 1, 10}, {6, 4, 1});
        const Vec3 muzzle{0, 1.2f, 0};
        Bullet& b = shoot(type, muzzle, (aim - muzzle).normalized(), 80, aim, normal);
        // The projectile destroys itself on contact, so b must not be used after the steps. This
        // reference can be tested safely instead.
        grit::Ref<grit::SceneObject> projectile = &b.object();
        step();
        if (type == MT::Teleport) expectNear(projectile->position(), aim);
        // The path is about 9.5 units, or 0.12 s at 80 units per second; 32 frames are half a
        // second.
        step(32);
        EXPECT_FALSE(projectile) << "the projectile removes itself on the contact";
        grit::SceneObject* fx = find("TestImpact");
        ASSERT_NE(fx, nullptr);
        expectNear(fx->position(), aim);
        // The effect's forward axis is turned onto the surface normal.
        expectNear(fx->forward(), normal);
        grit::SceneObject* hole = find("TestHole");
        if (type == MT::Physics) {
            EXPECT_EQ(hole, nullptr) << "physical projectiles leave no bullet hole";
        } else {
            ASSERT_NE(hole, nullptr);
            EXPECT_EQ(hole->parent(), &w);
            // The hole is turned by its up axis, while the effect above is turned by its forward
            // axis.
            expectNear(hole->up(), normal);
            // The hole sits 0.001 in front of the surface, here at z 9.499. The tolerance is
            // smaller than that offset, so a hole lying in the surface itself would fail.
            expectNear(hole->position(), aim + normal * 0.001f, 2e-4f);
        }
        step(64 * 2);
        EXPECT_EQ(find("TestImpact"), nullptr) << "the effect lives 2 s";
        if (type != MT::Physics) {
            EXPECT_NE(find("TestHole"), nullptr);
        }
        // Together with the steps before, this makes 737 frames, about 11.5 s, which is past the
        // hole's 10 s. At the check before it the hole was only about 2.4 s old.
        step(64 * 9);
        EXPECT_EQ(find("TestHole"), nullptr) << "the hole lives 10 s";
        engine.destroy(w);
        step();
    }
}

TEST_F(BulletScene, HoleOnAMovingBodyMovesWithIt) {
    for (MT type : {MT::Calculated, MT::Teleport}) {
        SCOPED_TRACE(static_cast<int>(type));
        grit::SceneObject& car = engine.createObject("Car");
        car.setPosition({0, 1, 10});
        car.setLocalScale({3, 2, 1});
        car.setLayer(10);
        car.addComponent<grit::BoxCollider>();
        grit::Body* body = &car.addComponent<grit::Body>();
        body->setUseGravity(false);
        // Against a projectile of 0.02 the mass of 1000 keeps the impact from changing the car's
        // speed noticeably.
        body->setMass(1000);
        body->setVelocity({2, 0, 0});
        // Aimed where the body was when the shot was fired; it has moved on a little since.
        const Vec3 aim{0, 1, 9.5f};
        shoot(type, {0, 1, 0}, {0, 0, 1}, 100, aim, {0, 0, -1});
        grit::SceneObject* hole = nullptr;
        // Stops in the frame the hole appears. At 2 units per second the car covers about 0.03 in
        // a frame, which the 0.05 tolerance below allows for.
        for (int i = 0; i < 32 && !hole; ++i) {
            step();
            hole = find("TestHole");
        }
        ASSERT_NE(hole, nullptr);
        EXPECT_EQ(hole->parent(), &car);
        // At the aim point, give or take the body's motion within the frame it appeared.
        expectNear(hole->position(), aim + Vec3{0, 0, -0.001f}, 0.05f);
        // The offset from the car is what has to stay the same: in the next 32 frames the car
        // moves about 1 unit, and the hole must move with it.
        const Vec3 offset = hole->position() - car.position();
        step(32);
        EXPECT_GT(car.position().x, 0.5f);
        expectNear(hole->position() - car.position(), offset);
        engine.destroy(car);
        // Eleven seconds outlast both the 2 s effect and the 10 s hole, so the next round cannot
        // find this round's hole.
        step(64 * 11);
    }
}

TEST_F(BulletScene, FastShotsMeetWhatLiesOnTheirWayButTheJumpDoesNot) {
    // 400 m/s covers 8 m a step; the board in the way is 5 cm thick.
    struct Row {
        MT type;
        int boardHits;
    };
    // boardHits is 1 where the board must stop the shot, and 0 for Teleport, which passes over it
    // to the far wall.
    for (const Row r : {Row{MT::Physics, 1}, Row{MT::Calculated, 1}, Row{MT::Teleport, 0}}) {
        SCOPED_TRACE(static_cast<int>(r.type));
        grit::SceneObject& far = wall({0, 1, 30.25f}, {6, 4, 0.5f});
        // The board spans z 11.975 to 12.025. Steps of 8 units end at 8 and 16, so checking only
        // the end positions would miss it.
        grit::SceneObject& board = wall({0, 1, 12}, {6, 4, 0.05f});
        ShotProbe& boardProbe = board.addComponent<ShotProbe>();
        ShotProbe& farProbe = far.addComponent<ShotProbe>();
        Bullet& b = shoot(r.type, {0, 1, 0}, {0, 0, 1}, 400, {0, 1, 30}, {0, 0, -1});
        b.object().getComponent<grit::Body>()->setUseGravity(false);
        grit::Ref<grit::SceneObject> projectile = &b.object();
        for (int i = 0; i < 32 && projectile; ++i)
            step();
        EXPECT_FALSE(projectile);
        EXPECT_EQ(boardProbe.hit, r.boardHits);
        // One hit in total: whatever did not hit the board must have hit the far wall, whose near
        // face is at 30.25 - 0.25 = 30.
        EXPECT_EQ(farProbe.hit, 1 - r.boardHits);
        if (r.type != MT::Physics) {
            grit::SceneObject* hole = find("TestHole");
            ASSERT_NE(hole, nullptr);
            EXPECT_EQ(hole->parent(), r.boardHits ? &board : &far) << "stuck to what it hit";
            // Removed by hand, since a hole lives 10 s and find() could return it in the next
            // round.
            engine.destroy(*hole);
        }
        engine.destroy(far);
        engine.destroy(board);
        step();
    }
}

TEST_F(BulletScene, AShotThroughAHitVolumeEntersItOnce) {
    // An enemy's kinematic body wrapped in a wider trigger volume, as the agent templates have.
    for (MT type : {MT::Physics, MT::Calculated, MT::Teleport}) {
        SCOPED_TRACE(static_cast<int>(type));
        grit::SceneObject& enemy = engine.createObject("Enemy");
        enemy.setPosition({0, 0, 8});
        enemy.setLayer(9);
        auto& hull = enemy.addComponent<grit::CapsuleCollider>();
        hull.setRadius(0.3f);
        hull.setHeight(1.8f);
        hull.setCenter({0, 0.9f, 0});
        enemy.addComponent<grit::Body>().setKinematic(true);
        // The volume is a child of the enemy, while the probe is on the enemy itself. The probe
        // therefore has to hear the child's trigger as well as the hull's contact.
        grit::SceneObject& volume = engine.createObject("HitVolume", &enemy);
        volume.setLayer(9);
        auto& hit = volume.addComponent<grit::CapsuleCollider>();
        // At 0.45 against the hull's 0.3, the volume begins at z 7.55 and the hull at 7.7, the aim
        // point. The shot has to enter the volume before it can touch the hull.
        hit.setRadius(0.45f);
        hit.setHeight(2.0f);
        hit.setCenter({0, 0.95f, 0});
        hit.setTrigger(true);
        ShotProbe& probe = enemy.addComponent<ShotProbe>();
        Bullet& b = shoot(type, {0, 1.2f, 0}, {0, 0, 1}, 160, {0, 1.2f, 7.7f}, {0, 0, -1});
        grit::Ref<grit::SceneObject> projectile = &b.object();
        for (int i = 0; i < 32 && projectile; ++i)
            step();
        EXPECT_FALSE(projectile);
        EXPECT_EQ(probe.entered, 1);
        EXPECT_EQ(probe.hit, 1);
        // Runs on well after the projectile is gone, so that a late second entry would show up in
        // the count.
        step(64 * 11);
        EXPECT_EQ(probe.entered, 1);
        engine.destroy(enemy);
        step();
    }
}

TEST_F(BulletScene, CalculatedStopsExactlyOnTheAimPoint) {
    // 64 m/s over a 0.02 s step is 1.28 m, more than the 0.5 m left.
    const Vec3 aim{0, 1, 0.5f};
    Bullet& b = shoot(MT::Calculated, {0, 1, 0}, {0, 0, 1}, 64, aim, {0, 0, -1});
    PositionProbe& probe = engine.createObject("Probe").addComponent<PositionProbe>();
    probe.target = &b.object();
    // Three frames of 1/64 s are about 0.047 s, which holds two fixed steps of 0.02 s. That is why
    // at least two positions are expected below.
    step(3);
    ASSERT_GE(probe.seen.size(), 2u);
    for (Vec3 p : probe.seen) {
        // Compared exactly and without a tolerance: the projectile has to be placed on the aim
        // point, not just near it, and must stay there in the following steps.
        EXPECT_EQ(p.x, aim.x);
        EXPECT_EQ(p.y, aim.y);
        EXPECT_EQ(p.z, aim.z);
    }
    // With no wall at the aim point there is no contact to remove the projectile, so a delayed
    // call has to do it.
    EXPECT_TRUE(b.isCallPending("DestroyBullet"));
    step(64);
    EXPECT_EQ(find("Projectile"), nullptr) << "touching nothing, it goes 0.2 s after arriving";
    // The effect belongs to a contact, so a projectile that merely runs out of time leaves none.
    EXPECT_EQ(find("TestImpact"), nullptr);
}

TEST_F(BulletScene, PlayerAndBulletContactsAreIgnored) {
    for (const char* tag : {"Player", "Bullet"}) {
        SCOPED_TRACE(tag);
        grit::SceneObject& w = wall({0, 1, 3}, {2, 2, 0.5f}, tag);
        // Compared as a std::string because == on two char pointers would compare addresses, not
        // text.
        w.setLayer(tag == std::string("Player") ? 8 : 0);
        Bullet& b = shoot(MT::Physics, {0, 1, 0}, {0, 0, 1}, 40);
        grit::Ref<grit::SceneObject> projectile = &b.object();
        b.object().getComponent<grit::Body>()->setUseGravity(false);
        // The wall's near face is at 2.75, reached in about 0.07 s at 40 units per second. Twenty
        // frames are 0.31 s, so the contact has happened by the checks below.
        step(20);
        EXPECT_TRUE(projectile) << "it lives on until another contact or a timer";
        EXPECT_EQ(find("TestImpact"), nullptr);
        // An ignored contact does not remove the projectile, so the test has to do it before the
        // next round.
        engine.destroy(*projectile);
        engine.destroy(w);
        step();
    }
}

TEST_F(BulletScene, WithoutAnAimPointTheEffectIsWhereItTouched) {
    wall({0, 1, 6}, {4, 4, 1});
    Bullet& b = shoot(MT::Calculated, {0, 1, 0}, {0, 0, 1}, 30);
    grit::Ref<Bullet> ref = &b;
    // The loop ends as soon as the bullet is gone; 64 frames only limit a failing run. The face at
    // 5.5 is reached after about 0.18 s.
    for (int i = 0; i < 64 && ref; ++i)
        step();
    EXPECT_FALSE(ref);
    grit::SceneObject* fx = find("TestImpact");
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR(fx->position().z, 5.5f, 0.5f) << "at the wall's face, where it touched";
    EXPECT_NEAR(fx->position().x, 0, 1e-3f);
    // No aim normal: the effect and the hole keep the projectile's rotation.
    expectNear(fx->forward(), {0, 0, 1}, 0.02f);
}

TEST_F(BulletScene, NoAimPointMovesAlongForwardEveryStep) {
    // A Physics projectile with no aim point advances by its velocity and the translation.
    Bullet& b = shoot(MT::Calculated, {0, 1, 0}, Vec3{1, 0, 1}.normalized(), 50);
    grit::SceneObject& o = b.object();
    step(64);
    const Vec3 p = o.position();
    // The direction is the diagonal of x and z, so both must have grown by the same amount.
    EXPECT_NEAR(p.x, p.z, 1e-3f);
    EXPECT_NEAR(p.y, 1, 1e-3f);
    // 64 frames are 1 s, so the shot travels 50 units on the ground plane. The length is measured
    // from the origin and so includes the height of 1, giving about 50.01. The tolerance of 1.5
    // covers one fixed step of 50 * 0.02 = 1 unit.
    EXPECT_NEAR(p.length(), std::sqrt(1.0f + 50.0f * 50.0f), 1.5f);
}

}  // namespace
}  // namespace game::test
