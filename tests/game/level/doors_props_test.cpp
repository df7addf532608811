// Doors and props: the door opened with V seen once per press whatever the fixed steps of the
// frame, the room door for any entrant, the sliding door's easing and its strict distance,
// rotators on real and game time, overlapping message volumes, the shooting target turning at
// walls, things that remove themselves, the Tab toggle, the minimap hook and the door log.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/services/map_marker.h"
#include "engine/ui/text.h"
#include "game/level/door.h"
#include "game/level/door_trigger.h"
#include "game/level/hide_ui.h"
#include "game/level/rotators.h"
#include "game/level/sci_fi_door.h"
#include "game/level/shoot_target_movement.h"
#include "game/level/timed_removal.h"
#include "game/level/ui_menssenger_trigger.h"
#include "game/player/third_person_controller.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using grit::Quat;
using grit::Vec3;
using grit::input::Key;

// The scene is reloaded for a fresh start where a case loops. A component gets its fields set
// before the first frame after it is added, and contacts and keys come from the fixture, so
// nothing depends on real collisions.
class DoorsAndProps : public LevelScene {
  protected:
    // The base set-up must come first: it installs the scene builders that play() loads from.
    void SetUp() override {
        LevelScene::SetUp();
        play(1);
        // Fixed steps as long as a test frame, so a frame's step count is exact.
        engine.time().fixedDeltaTime = 1.0f / 64;
    }
    // Reads the animator on the object itself and does not check for one, so add an Animator
    // before calling. The door cases treat speed 0 as standing and 1 as running.
    float animSpeed(SceneObject& o) const { return o.getComponent<grit::Animator>()->speed; }
};

// A press must count once however many fixed steps its frame holds. With 0 steps it must not be
// lost, and with 3 it must still leave the door opened, the button and line hidden and the sound
// playing.
TEST_F(DoorsAndProps, ADoorOpensOnVOnlyWhileThePlayerIsInsideWhateverTheStepsOfTheFrame) {
    for (int steps : {0, 1, 3}) {
        SCOPED_TRACE(steps);
        play(1);
        // Set again after the reload, because the step counts below hold only for this length.
        engine.time().fixedDeltaTime = 1.0f / 64;
        grit::BoxCollider& box = volume("Door");
        SceneObject& door = box.object();
        // Starts at 0, so a V wrongly accepted outside the volume would show as 1.
        door.addComponent<grit::Animator>().speed = 0;
        auto& sound = door.addComponent<grit::AudioSource>();
        sound.clip = "sounds/ui_click.wav";
        // Made switched on, so the check after the first frame shows that the door itself hides
        // it.
        SceneObject& button = make(engine, "DoorButton");
        SceneObject& line = make(engine, "GuideLine");
        auto& d = door.addComponent<Door>();
        d.door = &sound;
        d.DoorButton = &button;
        d.DoorLineRenderer = &line;
        auto player = entrant("Player", "Player");
        frames(1);
        EXPECT_FALSE(button.activeSelf()) << "hidden until the player comes";
        press(Key::V);
        frames(1);
        EXPECT_EQ(animSpeed(door), 0) << "V outside does nothing";
        enter(box, player);
        EXPECT_TRUE(button.activeSelf());
        frames(2);
        press(Key::V);
        // Half a fixed step (1/128 s) is too short for any step to run, while 3/64 s holds exactly
        // three. These are binary fractions, so no rounding can add or drop a step.
        engine.step(steps == 0 ? 1.0 / 128 : steps / 64.0);
        // Guards the premise: with another step count the checks below could pass without testing
        // the intended case.
        ASSERT_EQ(engine.time().fixedStepsThisFrame, steps);
        EXPECT_EQ(animSpeed(door), 1);
        EXPECT_FALSE(button.activeSelf());
        EXPECT_FALSE(line.activeSelf());
        EXPECT_TRUE(sound.isPlaying());
        // The speed has to be back at 0 before the last V, or the final check could not tell a
        // refused press from a door still running.
        d.Door_Event();  // the opening clip's end holds it open
        leave(box, player);
        press(Key::V);
        frames(1);
        EXPECT_EQ(animSpeed(door), 0) << "no V after the player left";
    }
}

TEST_F(DoorsAndProps, ARoomDoorStandsClosedAndShowsItsButtonForAnyEntrant) {
    grit::BoxCollider& box = volume("RoomDoor");
    // Starts at 1, so the 0 expected after the first frame must come from the door component.
    box.object().addComponent<grit::Animator>().speed = 1;
    SceneObject& button = make(engine, "RoomDoorButton", nullptr, false);
    auto& d = box.object().addComponent<Room_Door>();
    d.DoorButton = &button;
    auto car = entrant("Van", "Car", 2);
    frames(1);
    EXPECT_EQ(animSpeed(box.object()), 0);
    // Only the second collider enters, an untagged child of the car, so the button cannot depend
    // on the entrant's tag.
    enter(box, {car[1]});
    EXPECT_TRUE(button.activeSelf());
    leave(box, {car[1]});
    EXPECT_FALSE(button.activeSelf());
    // The click comes after the car has left: opening does not need anyone in the volume.
    d.OnDoorBtnClick();
    EXPECT_EQ(animSpeed(box.object()), 1);
}

TEST_F(DoorsAndProps, ASlidingDoorEasesOpenWithinItsDistanceAndStaysShutAtIt) {
    struct Case {
        float distance;
        float expectedSlide;  // metres the right leaf moved in one frame
    };
    // One frame of 1/64 s at speed 8 covers an eighth of the remaining 2 m.
    for (Case c : {Case{3, 0.25f}, Case{5, 0}, Case{4.99f, 0.25f}}) {
        SCOPED_TRACE(c.distance);
        play(1);
        SceneObject& door = make(engine, "Gate");
        SceneObject& left = make(engine, "Left", &door);
        SceneObject& right = make(engine, "Right", &door);
        left.setPosition({-0.5f, 0, 0});
        right.setPosition({0.5f, 0, 0});
        auto& s = door.addComponent<SciFiDoor>();
        s.LeftDoor = &left;
        s.RightDoor = &right;
        SceneObject& player = make(engine, "Player");
        // The gate stays at the origin, so the offset along z is the whole distance. 4.99 opens
        // and 5 does not, which pins the comparison as strictly less than.
        player.setPosition({0, 0, -c.distance});
        player.addComponent<ThirdPersonController>();
        // Exactly one frame, as the easing shrinks with what remains: a second would add 1.75 / 8
        // = 0.21875 m, not another 0.25.
        frames(1);
        EXPECT_NEAR(right.position().x - 0.5f, c.expectedSlide, 1e-4f);
        EXPECT_NEAR(-0.5f - left.position().x, c.expectedSlide, 1e-4f);
    }
}

TEST_F(DoorsAndProps, RotatorsTurnOnRealTimeOrGameTimeAboutTheirAxes) {
    SceneObject& still = make(engine, "Still");
    still.addComponent<Rotate1>().Vector3 = {0, 90, 0};
    SceneObject& fan = make(engine, "Fan");
    auto& r = fan.addComponent<Rotate1>();
    // 2 x 45 makes 90 degrees a second, the quarter turn expected after one real second.
    r.speed = 2;
    r.Vector3 = {0, 45, 0};
    // Tipped on its side: turning about its own y differs from turning about the world's.
    SceneObject& world = make(engine, "WorldTurn");
    SceneObject& self = make(engine, "SelfTurn");
    for (SceneObject* o : {&world, &self}) {
        o->setRotation(Quat::euler(0, 0, 90));
        o->addComponent<OrraTPSAutoRotator>().RotateAxis = {0, 90, 0};
    }
    self.getComponent<OrraTPSAutoRotator>()->Space = OrraTPSAutoRotator::RotationSpace::Self;
    frames(1);
    const Vec3 fanStart = fan.forward();
    engine.setTimeScale(0);
    run(1);
    EXPECT_NEAR(grit::angle(fanStart, fan.forward()), 90, 0.5f) << "spins on through a pause";
    EXPECT_EQ(still.rotation(), Quat::identity()) << "speed 0 does not turn";
    EXPECT_NEAR(world.rotation().eulerAngles().z, 90, 0.01f) << "game time stopped";
    engine.setTimeScale(1);
    run(1);
    // One frame ran before the pause and 64 after it, so 65 x 90 / 64 = 91.4 degrees. A turn
    // during the pause would add about 90 more and fail the checks below.
    const float turned = 90.0f * 65 / 64;  // 65 frames of game time at 90 degrees a second
    // The turn stands left of the tip for world axes and right of it for the object's own. The
    // first forward ends near +x and the second near +y, so mixed-up spaces cannot pass.
    const Vec3 expectWorld = Quat::euler(0, turned, 0) * (Quat::euler(0, 0, 90) * Vec3::forward());
    const Vec3 expectSelf = Quat::euler(0, 0, 90) * (Quat::euler(0, turned, 0) * Vec3::forward());
    EXPECT_LT((world.forward() - expectWorld).length(), 0.02f);
    EXPECT_LT((self.forward() - expectSelf).length(), 0.02f);
}

TEST_F(DoorsAndProps, LeavingEitherOfTwoOverlappingMessageVolumesHidesThePanel) {
    // Neither trigger is handed this panel or its line; they have to find them in the scene. It
    // starts hidden, so only an entry can show it.
    SceneObject& panel = make(engine, "MenssagesPanel", nullptr, false);
    auto& text = make(engine, "Line", &panel).addComponent<grit::Text>();
    grit::BoxCollider& a = volume("SignA");
    grit::BoxCollider& b = volume("SignB");
    auto& body = a.object().addComponent<grit::Body>();
    a.object().addComponent<UIMenssengerTrigger>().TextToShow = "Press V to open the door";
    b.object().addComponent<UIMenssengerTrigger>().TextToShow = "Mind the guards";
    auto player = entrant("Player", "Player");
    frames(1);
    EXPECT_TRUE(body.isKinematic());
    enter(a, player);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(text.text, "Press V to open the door");
    enter(b, player);
    EXPECT_EQ(text.text, "Mind the guards");
    // No count of occupied volumes is kept: whichever exit comes first hides the panel and clears
    // the text.
    leave(a, player);
    EXPECT_FALSE(panel.activeSelf()) << "still inside B, but A's exit hides it";
    EXPECT_EQ(text.text, "");
}

TEST_F(DoorsAndProps, AShootingTargetTurnsBackAtAWallAndStandsStillWithoutSpeed) {
    // A wall whose face is at x = 1.5.
    SceneObject& wall = make(engine, "Wall");
    wall.setPosition({2, 0.5f, 0});
    wall.addComponent<grit::BoxCollider>();
    SceneObject& moving = make(engine, "Moving");
    auto& m = moving.addComponent<ShootTargetMovement>();
    m.Speed = 1;
    m.rightmovement = true;
    SceneObject& still = make(engine, "Still");
    still.setPosition({-5, 0, 0});
    still.addComponent<ShootTargetMovement>();
    float furthest = 0;
    // Three seconds at 1 m/s: about 1 m out to the turning point and 2 m back, ending near x = -1.
    // Stepping one frame at a time catches the furthest point.
    for (int i = 0; i < 192; ++i) {
        frames(1);
        furthest = std::max(furthest, moving.position().x);
    }
    EXPECT_NEAR(furthest, 1.0f, 0.05f) << "turned half a metre before the wall's face";
    EXPECT_LT(moving.position().x, 0) << "and went back the other way";
    EXPECT_FALSE(m.rightmovement);
    EXPECT_EQ(still.position(), (Vec3{-5, 0, 0}));
}

TEST_F(DoorsAndProps, ThingsRemoveThemselvesOnTime) {
    SceneObject& smoke = make(engine, "Smoke");
    smoke.addComponent<AutoDestroy>().SecondsToDestroy = 2;
    SceneObject& flash = make(engine, "Flash");
    flash.addComponent<AutoDisable>().SecondsToDisable = 1;
    grit::BoxCollider& pickup = volume("Sparkle");
    pickup.object().addComponent<Particle_Distroy>();
    // These references turn false once their object is destroyed, so they can be tested after the
    // removal, when the plain C++ references must no longer be used.
    const ObjectRef smokeRef = &smoke, sparkle = &pickup.object();
    auto dog = entrant("Dog", "Untagged");
    auto player = entrant("Player", "Player");
    frames(1);
    enter(pickup, dog);
    run(0.9);
    EXPECT_TRUE(flash.activeSelf());
    run(0.2);
    EXPECT_FALSE(flash.activeSelf());
    flash.setActive(true);
    EXPECT_TRUE(sparkle) << "a stranger does not take it";
    // The player enters about 1.1 s into the test. The sparkle must outlast the next 0.8 s and be
    // gone after 1.2 s, while the smoke, counting from the start, passes its 2 s between the same
    // two checks.
    enter(pickup, player);
    run(0.8);
    EXPECT_TRUE(smokeRef);
    EXPECT_TRUE(sparkle);
    run(0.4);
    EXPECT_FALSE(smokeRef);
    EXPECT_FALSE(sparkle);
    run(2);
    EXPECT_TRUE(flash.activeSelf()) << "switched on again, it stays on";
}

TEST_F(DoorsAndProps, TabTogglesTheMarkerHookAndTheDoorLog) {
    SceneObject& map = make(engine, "Map");
    // The toggle sits on an object apart from its target, so hiding the map does not switch off
    // the component that must bring it back.
    make(engine, "Keys").addComponent<HideUI>().target = &map;
    SceneObject& crate = make(engine, "MarkedCrate");
    auto& marker = crate.addComponent<grit::MapMarker>();
    crate.addComponent<Enable_Disable>();
    grit::BoxCollider& box = volume("DoorVolume");
    box.object().addComponent<DoorTrigger>();
    auto player = entrant("Player", "Player");
    frames(1);
    press(Key::Tab);
    frames(1);
    EXPECT_FALSE(map.activeSelf());
    press(Key::Tab);
    frames(1);
    EXPECT_TRUE(map.activeSelf());
    // No frame runs before the check: the marker must be removed during the deactivation itself.
    crate.setActive(false);
    EXPECT_TRUE(marker.removed());
    enter(box, player);
    leave(box, player);
    // Both messages are matched letter for letter, spelling included, so a change to the trigger's
    // wording must be made here too.
    EXPECT_TRUE(log.contains("player Enter the door trigger"));
    EXPECT_TRUE(log.contains("player Exithe door trigger"));
}

}  // namespace
}  // namespace game::test
