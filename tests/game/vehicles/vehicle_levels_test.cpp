// The vehicle level scripts: win and lose markers, the stunt mode's tracks, the bike's lights.
#include "game/vehicles/bike_lights.h"
#include "game/vehicles/stunt_mode_script.h"
#include "game/vehicles/vehicle_trigger.h"
#include "tests/game/vehicles/vehicle_fixture.h"

namespace game::test {
namespace {

using grit::LogCapture;
using ObjectRef = grit::Ref<grit::SceneObject>;

// Checks the level scripts that react to vehicles: markers that end a drive, a stunt mode that
// brings on tracks in turn, and a timed pair of lights. A car with a VehicleTrigger rolls along +z
// into a marker, whose tag decides which banner is shown. A win switches the marker off and makes
// the body kinematic, and the stunt mode's NextTrack later undoes that freeze, which is how the
// two scripts meet.
class VehicleLevels : public VehicleScene {
  protected:
    grit::SceneObject& marker(const char* tag, Vec3 at) {
        grit::SceneObject& m = box(tag, at, {6, 3, 1}, kTriggerLayer, {}, tag);
        m.getComponent<grit::BoxCollider>()->setTrigger(true);
        return m;
    }
    /// A car rolling along +z at `speed`, driven with the throttle released.
    Rig rollingCar(float x, float speed) {
        Rig r = car({x, 0.4f, 0});
        r.root->addComponent<VehicleTrigger>();
        r.vehicle->IsOn = true;
        step(16);
        r.body->setVelocity({0, 0, speed});
        return r;
    }
};

// The marker's near face is at z 5.5 and the car's front starts at 2, so at 8 m/s the 3.5 m
// between them are covered well within the 64 frames.
TEST_F(VehicleLevels, WinMarkerIsTakenShowsCompleteAndFreezesTheVehicleLoseShowsFailed) {
    flatGround();
    UIManager& ui = missionScreens();
    ObjectRef win = &marker("win", {0, 1, 6});
    Rig first = rollingCar(0, 8);
    step(64);
    EXPECT_FALSE(win->activeSelf()) << "the marker is taken";
    EXPECT_TRUE(ui.complete->activeSelf());
    EXPECT_FALSE(ui.failed->activeSelf());
    EXPECT_TRUE(first.body->isKinematic()) << "stopped dead";
    const Vec3 stopped = first.root->position();
    step(32);
    EXPECT_LT(distance(stopped, first.root->position()), 1e-4f);

    // A second car over the same place finds the marker gone.
    ui.complete->setActive(false);
    Rig second = rollingCar(-0.5f, 8);
    second.root->setPosition({-8, 0.4f, 0});
    step(64);
    EXPECT_FALSE(ui.complete->activeSelf());
    EXPECT_FALSE(second.body->isKinematic());

    marker("lose", {8, 1, 6});
    Rig third = rollingCar(8, 8);
    step(64);
    EXPECT_TRUE(ui.failed->activeSelf());
    EXPECT_FALSE(third.body->isKinematic()) << "a lose marker leaves the vehicle moving";
    // The marker ends at z 6.5, so a root beyond 7 has driven right through it.
    EXPECT_GT(third.root->position().z, 7);
}

// The shell has no collider or body to set off a trigger, so touched() is called directly. The
// banner still comes on without a body, and the two markers share one warning.
TEST_F(VehicleLevels, WinMarkerTouchedByAVehicleWithoutABodyWarnsOnce) {
    flatGround();
    UIManager& ui = missionScreens();
    LogCapture logs;
    grit::SceneObject& shell = engine.createObject("Shell");
    VehicleTrigger& trigger = shell.addComponent<VehicleTrigger>();
    trigger.touched(marker("win", {0, 1, 0}));
    trigger.touched(marker("win", {5, 1, 0}));
    EXPECT_TRUE(ui.complete->activeSelf());
    EXPECT_EQ(logs.count("no rigid body to stop at the win marker"), 1);
}

class StuntMode : public VehicleLevels {
  protected:
    // The base set-up comes first because the objects below are made in its engine. The script's
    // tracks and start point are filled in before step() runs a frame with it.
    void SetUp() override {
        VehicleLevels::SetUp();
        flatGround();
        ui = &missionScreens();
        grit::SceneObject& o = engine.createObject("StuntMode");
        stunt = &o.addComponent<StuntModeScript>();
        for (int i = 0; i < 3; ++i) {
            grit::SceneObject& t = engine.createObject("Track", &o);
            t.setActive(false);
            stunt->Tracks.push_back(&t);
        }
        grit::SceneObject& start = engine.createObject("Start", &o);
        // The turn of 90 degrees differs from the car's own heading of 0, so a start that copied
        // only the position would fail.
        start.setPositionAndRotation({20, 0.5f, 0}, Quat::euler(0, 90, 0));
        stunt->playerPosition = &start;
        step();
    }
    UIManager* ui = nullptr;
    StuntModeScript* stunt = nullptr;
};

TEST_F(StuntMode, PlayPutsTheGateVehicleAtTheStartAndTracksComeOnOneAfterAnother) {
    EXPECT_EQ(StuntModeScript::Instance.get(), stunt);
    Rig r = car();
    step(4);
    r.body->setVelocity({0, 0, 12});
    stunt->player = r.root;  // as the gate sets it
    stunt->ActiveInstructions();
    EXPECT_TRUE(ui->popup->activeSelf());

    LogCapture logs;
    stunt->PlayStuntsMode();
    EXPECT_TRUE(logs.contains(grit::LogLevel::Info, "Vehicle"));
    EXPECT_FALSE(ui->popup->activeSelf());
    EXPECT_LT(distance(r.root->position(), stunt->playerPosition->position()), 1e-4f);
    EXPECT_NEAR(r.root->rotation().eulerAngles().y, 90, 0.01f);
    EXPECT_FLOAT_EQ(r.body->velocity().length(), 0) << "from rest on the start line";
    EXPECT_TRUE(stunt->Tracks[0]->activeSelf());
    EXPECT_FALSE(stunt->Tracks[1]->activeSelf());

    // The first track's win marker froze the vehicle; the next track starts where it stands.
    r.body->setKinematic(true);
    // Both effects of a win marker are set by hand, the frozen body and the visible banner,
    // because NextTrack has to undo both.
    ui->complete->setActive(true);
    stunt->NextTrack();
    EXPECT_FALSE(r.body->isKinematic());
    EXPECT_FALSE(ui->complete->activeSelf());
    // Earlier tracks stay on, so after this second call all three are active and rampIndex is 2.
    // One more call finds no index 3: it starts the win and leaves the index at 2.
    stunt->NextTrack();
    for (const auto& track : stunt->Tracks)
        EXPECT_TRUE(track->activeSelf());
    EXPECT_EQ(stunt->rampIndex, 2);
    EXPECT_FALSE(ui->winStarted());
    stunt->NextTrack();
    EXPECT_TRUE(ui->winStarted()) << "past the last track the stunt mode is won";
    EXPECT_EQ(stunt->rampIndex, 2);
}

TEST_F(StuntMode, NoVehicleAndTracksOutOfRangeWarnOnceAndChangeNothing) {
    LogCapture logs;
    stunt->PlayStuntsMode();
    stunt->PlayStuntsMode();
    EXPECT_EQ(logs.count("no vehicle came through the gate"), 1);
    EXPECT_FALSE(stunt->Tracks[0]->activeSelf());
    // With three tracks the valid indices are 0 to 2, so 3 is just past the end and -1 just below
    // the start. Both calls share one warning.
    stunt->ActiveRamps(3);
    stunt->ActiveRamps(-1);
    EXPECT_EQ(logs.count("no track"), 1);
}

TEST_F(VehicleLevels, BikeLightsBlinkInTurnEveryHalfSecond) {
    grit::SceneObject& bikeObject = engine.createObject("Bike");
    BikeLights& lights = bikeObject.addComponent<BikeLights>();
    grit::SceneObject& left = engine.createObject("Left", &bikeObject);
    grit::SceneObject& right = engine.createObject("Right", &bikeObject);
    lights.BikeLeft_Light = &left;
    lights.BikeRight_Light = &right;
    step();
    // Each call comes in the first frame past its time; frames are 1/64 s.
    const struct {
        double at;
        bool left, right;
    } expected[] = {{0.5, true, false}, {1.0, false, true}, {1.5, true, false}};
    double now = grit::test::kDt;
    for (const auto& e : expected) {
        // Stops two frames after the light is due, so that rounding does not decide the result.
        // The first wait is 0.5 + 1/64 s, or 33 frames; the later ones are 0.5 s, or 32 frames.
        seconds(e.at - now + 2 * grit::test::kDt);
        now = e.at + 2 * grit::test::kDt;
        EXPECT_EQ(left.activeSelf(), e.left) << e.at;
        EXPECT_EQ(right.activeSelf(), e.right) << e.at;
    }
}

}  // namespace
}  // namespace game::test
