/*
 * Drives trigger overlaps through the physics world and compares the callbacks heard by both
 * sides, logged as "listener:event:other" strings in the fixture's shared events list. Most tests
 * place objects, step the world, then check the list and clear it before the next phase, so each
 * check covers one phase only. Real overlaps are found by stepping, while switching an object off
 * and injecting contacts from code deliver their events at once. The cases also cover destruction
 * inside a callback, triggers on a child of a body, static pairs and a body that comes to rest
 * inside a trigger.
 */
#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::ContactLog;
using grit::test::PhysicsTest;

namespace {

// The pointers stay null until build() runs. Tests that need a different scene skip it and make
// their own objects.
struct TriggerTest : PhysicsTest {
    SceneObject* zone = nullptr;
    SceneObject* mover = nullptr;
    Body* moverBody = nullptr;

    // A static trigger volume and a kinematic ball outside it.
    void build() {
        zone = &make("zone", {0, 0, 0});
        box(*zone, {2, 2, 2}, true);
        listen(*zone);
        mover = &make("mover", {5, 0, 0});
        moverBody = &body(*mover, 1, true);
        sphere(*mover, 0.25f);
        listen(*mover);
        // Steps once while the two are apart, then empties the log, so a test starts with both in
        // the world and no event of the set-up left over. The zone ends at x = 1 and the ball
        // begins at 4.75.
        step();
        events.clear();
    }
    // Counts exact matches of the whole string, so listener, event and other object must all
    // agree.
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

TEST_F(TriggerTest, EnterStayOncePerStepThenExitToBothSides) {
    build();
    mover->setPosition({0, 0, 0});
    step();  // contacts of this step's start pose
    std::vector<std::string> enter = {"zone:enter:mover", "mover:enter:zone"};
    EXPECT_EQ(events, enter) << "both sides, the lower object id first";
    events.clear();
    // Stay belongs to the fixed step, not to the frame: one frame that holds three steps must give
    // three stays on each side.
    grit::test::stepFrames(engine, 1, 3 * grit::test::kDt);  // one frame, three fixed steps
    EXPECT_EQ(count("zone:stay:mover"), 3);
    EXPECT_EQ(count("mover:stay:zone"), 3);
    events.clear();
    mover->setPosition({5, 0, 0});
    step();
    std::vector<std::string> exit = {"zone:exit:mover", "mover:exit:zone"};
    EXPECT_EQ(events, exit);
    events.clear();
    step(3);
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, SwitchingOffInsideGivesExitToTheOtherSide) {
    build();
    mover->setPosition({0, 0, 0});
    step();
    events.clear();
    // The exit is delivered inside this call, which is why the log is checked before any further
    // step.
    mover->setActive(false);
    std::vector<std::string> exit = {"zone:exit:mover"};
    EXPECT_EQ(events, exit) << "the switched-off side hears nothing, the other hears the exit";
    events.clear();
    step(2);
    EXPECT_TRUE(events.empty());
    // The mover has not moved, but coming back into the world starts a new overlap, so both sides
    // hear enter again rather than stay.
    mover->setActive(true);
    step();
    std::vector<std::string> again = {"zone:enter:mover", "mover:enter:zone"};
    EXPECT_EQ(events, again);
}

// Destroys the other object from its own enter callback.
struct Destroyer : Component {
    // Borrowed from the fixture. It must be set before the first overlap, since the callback uses
    // it without a null check.
    std::vector<std::string>* out = nullptr;
    void onTriggerEnter(Collider& other) override {
        out->push_back(object().name() + ":destroys:" + other.object().name());
        // Only requests the destruction. The other object lives on to the end of the step, so it
        // can still receive its own enter for this contact.
        engine().destroy(other.object());
    }
};

TEST_F(TriggerTest, DestroyInsideACallbackIsDeferredAndEndsWithExit) {
    build();
    // Components of one object hear a contact in the order they were added, so "zone:enter:mover"
    // is logged before "zone:destroys:mover".
    auto& d = zone->addComponent<Destroyer>();  // runs after the zone's ContactLog
    d.out = &events;
    // Turns false once the object is destroyed. The fixture's raw mover pointer cannot tell, and
    // must not be used after the step.
    Ref<SceneObject> moverRef(mover);
    mover->setPosition({0, 0, 0});
    step();
    std::vector<std::string> expected = {"zone:enter:mover", "zone:destroys:mover",
                                         "mover:enter:zone", "zone:exit:mover"};
    EXPECT_EQ(events, expected)
        << "the destroyed side still gets its callback of the same contact; the exit comes when "
           "the destroy runs at the end of the step";
    EXPECT_FALSE(moverRef);
    events.clear();
    step(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, TriggerTriggerPairsAndTheBodysObjectHearToo) {
    // A vehicle with an entry volume on a child; a character whose capsule is a trigger.
    SceneObject& car = make("car", {0, 0, 0});
    // The area below has no body of its own and so belongs to the car's body. That is why the car
    // hears the person enter as well, while the person hears only of the area, the object that
    // holds the collider.
    body(car, 100, true);
    listen(car);
    SceneObject& area = make("area", {2, 0, 0}, &car);
    box(area, {2, 2, 2}, true);
    listen(area);
    SceneObject& person = make("person", {8, 0, 0});
    body(person, 70, true);
    auto& capsule = person.addComponent<CapsuleCollider>();
    capsule.setTrigger(true);
    listen(person);
    step();
    events.clear();
    person.setPosition({2, 0, 0});
    step();
    std::vector<std::string> expected = {"car:enter:person", "area:enter:person",
                                         "person:enter:area"};
    // Sorts both lists because this test fixes who hears the contact, not the order in which they
    // hear it.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = events;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);

    // Flipping the trigger flag while the overlap persists raises no new enter or exit.
    events.clear();
    // The area is still a trigger, so the pair remains a trigger pair whatever the capsule's flag
    // says, and the overlap simply goes on with one stay.
    capsule.setTrigger(false);
    step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "area:stay:person"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "area:enter:person"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "area:exit:person"), 0);
}

// Both shapes overlap at the origin, but neither object has a body, so there is nothing that could
// move into the other.
TEST_F(TriggerTest, StaticTriggerAndStaticColliderDoNotPair) {
    SceneObject& zone2 = make("zone", {0, 0, 0});
    box(zone2, {2, 2, 2}, true);
    listen(zone2);
    SceneObject& rock = make("rock", {0, 0, 0});
    box(rock, {1, 1, 1});
    step(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, DynamicBodyFallingIntoTriggerEntersOnce) {
    floor(0);
    SceneObject& pad = make("pad", {0, 0.5f, 0});
    box(pad, {2, 1, 2}, true);
    listen(pad);
    SceneObject& crate = make("crate", {0, 3, 0});
    body(crate, 5);
    box(crate, {0.5f, 0.5f, 0.5f});
    // The crate's underside falls 1.75 m to the pad's top at y = 1, which takes about 0.6 s or 38
    // steps at 64 steps a second. Some 160 of the 200 steps are then spent inside, well above the
    // 100 stays asked for.
    step(200);
    EXPECT_EQ(std::count(events.begin(), events.end(), "pad:enter:crate"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "pad:exit:crate"), 0);
    EXPECT_GT(std::count(events.begin(), events.end(), "pad:stay:crate"), 100)
        << "a body at rest (even asleep) in a trigger stays";
    EXPECT_NEAR(crate.position().y, 0.25f, 0.03f);
}

TEST_F(TriggerTest, InjectedContactsReachGameLogicWithoutSimulating) {
    SceneObject& a = make("a", {0, 0, 0});
    auto& ca = box(a, {1, 1, 1}, true);
    listen(a);
    SceneObject& b = make("b", {50, 0, 0});
    auto& cb = box(b, {1, 1, 1});
    listen(b);
    // The shapes are 50 units apart, so no simulated step could report this pair. Both enters
    // arrive during the call itself.
    world->injectTriggerEnter(ca, cb);
    std::vector<std::string> enter = {"a:enter:b", "b:enter:a"};
    EXPECT_EQ(events, enter);
    events.clear();
    step();
    std::vector<std::string> stay = {"a:stay:b", "b:stay:a"};
    EXPECT_EQ(events, stay) << "an injected overlap lasts though the shapes are far apart";
    events.clear();
    world->injectTriggerExit(ca, cb);
    std::vector<std::string> exit = {"a:exit:b", "b:exit:a"};
    EXPECT_EQ(events, exit);

    events.clear();
    world->injectTriggerEnter(ca, cb);
    b.setActive(false);
    EXPECT_EQ(events.back(), "a:exit:b") << "leaving the world ends injected overlaps too";

    events.clear();
    // Coming back does not revive the injected overlap: the exact comparison after the collision
    // finds the two hits and no enter.
    b.setActive(true);
    auto* log = a.getComponent<ContactLog>();
    world->injectCollision(ca, cb, {1, 2, 3}, {0, 1, 0}, {0, -31, 0});
    std::vector<std::string> hit = {"a:hit:b", "b:hit:a"};
    EXPECT_EQ(events, hit);
    // Guards the indexing below, which needs exactly one recorded collision.
    ASSERT_EQ(log->collisions.size(), 1u);
    EXPECT_EQ(log->collisions[0].relativeVelocity, (Vec3{0, -31, 0}));
    EXPECT_EQ(log->collisions[0].otherObject, &b);
}

}  // namespace
