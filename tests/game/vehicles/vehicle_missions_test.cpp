// The vehicle missions as shipped: level 6's drive against the clock, level 17's hold-out that
// a car starts, and the stunt mode's tracks in level 18.
#include "engine/input/input_map.h"
#include "engine/input/input_system.h"
#include "engine/physics/body.h"
#include "engine/platform/kv_store.h"
#include "game/common/widgets.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_manager.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/stunt_mode_script.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_mission_clock.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::Quat;
using grit::SceneObject;
using grit::Vec3;
using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

// Plays the vehicle levels through their real scenes with key presses and button taps, up to the
// win or the loss. play() loads the scene, getIn() seats the player, place() skips the long drive
// by setting the vehicle down near its goal, and hold() keeps a key down until something happens.
// The tests then read banners, prompts, countdowns and stored progress. The ui and player pointers
// belong to the loaded scene, so play() must come first and looks them up again on each load.
class VehicleMission : public SceneTest {
  protected:
    void play(const char* scene, int level) {
        input = &grit::input::installInput(engine);
        input->state().setMap(
            grit::input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json"));
        // The level is chosen before the load because a scene can serve more than one:
        // OperationMode is loaded here for both 17 and 18.
        GameManager::ensure(engine).Level_Selected = level;
        load(scene);
        frames(8);
        ui = UIManager::Instance.get();
        player = engine.findFirst<ThirdPersonController>();
        ASSERT_TRUE(ui && player);
    }
    void key(Key k, bool down) {
        input->queue(InputEvent::key(down ? EventType::KeyDown : EventType::KeyUp, k));
    }
    void press(Key k) {
        key(k, true);
        frames(1);
        key(k, false);
        frames(1);
    }
    /// Walks up to the driver's door and gets in.
    void getIn(Vehicle& v) {
        const SceneObject& car = v.object();
        const float side = v.TypeOfVehicle == Vehicle::VehicleType::Car ? 1.8f : 1.0f;
        player->object().setPosition(car.position() - car.right() * side);
        // These frames let the player notice the vehicle; ToEnterVehicle has to be set before E is
        // pressed.
        frames(4);
        ASSERT_TRUE(player->ToEnterVehicle);
        press(Key::E);
        frames(2);
        ASSERT_TRUE(player->IsDriving);
    }
    /// Puts the vehicle somewhere at rest, facing `yaw`.
    static void place(Vehicle& v, Vec3 at, float yaw) {
        v.object().setPositionAndRotation(at, Quat::euler(0, yaw, 0));
        // Without these resets the vehicle would carry its old speed and spin on from the new
        // place.
        v.rb->setVelocity({});
        v.rb->setAngularVelocity({});
    }
    /// Holds a key until `done` or the time runs out.
    template <class Done>
    bool hold(Key k, double seconds, Done done) {
        key(k, true);
        bool ok = false;
        // The condition is tested before each frame, so one that already holds ends the loop at
        // once; 6 seconds allow at most 384 frames. The key is released after success and time-out
        // alike, so it does not stay down for the next part of a test.
        for (int i = 0; i < static_cast<int>(seconds * 64) && !(ok = done()); ++i)
            frames(1);
        key(k, false);
        frames(1);
        return ok;
    }

    grit::input::InputSystem* input = nullptr;
    UIManager* ui = nullptr;
    ThirdPersonController* player = nullptr;
};

TEST_F(VehicleMission, LevelSixStartsBesideACarAndTheFinishWinsIt) {
    play("GamePlay", 6);
    Vehicle& car = *need("Levels/Level_06/Drive/EscapeCar").getComponent<Vehicle>();
    EXPECT_LT(distance(player->object().position(), car.object().position()), 8)
        << "the player starts by the car";
    EXPECT_NE(ObjectiveHandler::Instance->Instructions[0].find("drive to the green finish"),
              std::string::npos);
    GamePlayTimer& timer = *need("Levels/Level_06/Drive/Timer").getComponent<GamePlayTimer>();
    seconds(1);
    EXPECT_EQ(widgets::text(timer.TimerUI), "00:48");

    getIn(car);
    // On the last street, heading west to the finish in the lane clear of the roadblock.
    place(car, {30, 0.05f, 37.5f}, -90);
    frames(2);
    ASSERT_TRUE(hold(Key::W, 6, [&] { return widgets::isActive(ui->complete); }));
    EXPECT_TRUE(car.rb->isKinematic()) << "stopped at the finish";
    EXPECT_FALSE(widgets::isActive(ui->failed));
    const std::string shown = widgets::text(timer.TimerUI);
    seconds(3);
    EXPECT_EQ(widgets::text(timer.TimerUI), shown) << "the clock stops at the finish";

    tap("GameCanvas/CompleteBanner/Buttons/ContinueButton");
    seconds(1.5);
    EXPECT_TRUE(widgets::isActive(ui->WinPanelActive));
    EXPECT_EQ(engine.service<grit::KeyValueStore>()->getInt("Levels"), 7);
}

TEST_F(VehicleMission, LevelSixIsLostAtARoadblockOrWhenTheClockRunsOut) {
    play("GamePlay", 6);
    Vehicle& car = *need("Levels/Level_06/Drive/EscapeCar").getComponent<Vehicle>();
    getIn(car);
    // Straight on at the first crossing instead of turning north.
    place(car, {30, 0.05f, -40}, 90);
    frames(2);
    ASSERT_TRUE(hold(Key::W, 6, [&] { return widgets::isActive(ui->failed); }));
    // A loss leaves the body free to move, unlike the finish, which makes it kinematic.
    EXPECT_FALSE(car.rb->isKinematic());

    // A new load starts the level over for the second way to lose, so the timer is looked up
    // afterwards and the car from the first drive is not used again.
    play("GamePlay", 6);
    seconds(4);  // the instruction is typed
    GamePlayTimer& timer = *need("Levels/Level_06/Drive/Timer").getComponent<GamePlayTimer>();
    timer.finalcountdown = 2;
    seconds(3.5);
    EXPECT_TRUE(widgets::isActive(ui->failed));
    EXPECT_EQ(ObjectiveHandler::Instance->prompt(), "Out of time!");
    tap("GameCanvas/FailedBanner/Buttons/RetryButton");
    frames(2);
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");
    EXPECT_EQ(GameManager::Instance->Level_Selected, 6) << "the same drive again";
}

TEST_F(VehicleMission, LevelSeventeensHoldOutStartsWhenTheCarArrivesAndRunsOnFoot) {
    play("OperationMode", 17);
    seconds(4);  // the instruction is typed
    Vehicle& car = *need("Levels/Level_17/Depot/DepotCar").getComponent<Vehicle>();
    EXPECT_LT(distance(player->object().position(), car.object().position()), 20)
        << "a car within reach of the start";
    // This local name hides the fixture's hold(), which is why the call below goes through this->.
    TriggerInstruction& hold =
        *need("Levels/Level_17/Depot/HoldVolume").getComponent<TriggerInstruction>();
    const SceneObject& gang = need("Levels/Level_17/Depot/Defenders");
    EXPECT_FALSE(gang.activeSelf()) << "nobody attacks before the hold";
    getIn(car);
    place(car, {-11, 0.05f, 12}, 0);  // at the depot's open south side
    frames(2);
    // At yaw 0 the car drives along +z into the volume. Its arrival triggers the hold and brings
    // on the gang, but the countdown and its prompt wait until the player is on foot.
    ASSERT_TRUE(this->hold(Key::W, 6, [&] { return hold.triggered(); }));
    frames(2);
    EXPECT_EQ(ObjectiveHandler::Instance->prompt(), hold.triggerInstruction)
        << "the driver riding through is no player on foot";
    EXPECT_TRUE(gang.activeSelf()) << "the gang comes on with the hold";
    const float left = hold.finalcountdown;
    seconds(2.5);
    // Compared exactly, because no time at all may come off while the player is driving.
    EXPECT_EQ(hold.finalcountdown, left) << "sitting in the car holds nothing";

    press(Key::E);
    ASSERT_FALSE(player->IsDriving);
    seconds(2.5);
    EXPECT_LT(hold.finalcountdown, left) << "on foot the countdown runs";
}

TEST_F(VehicleMission, LevelEighteensStuntTracksComeOneAfterAnotherToTheWin) {
    play("OperationMode", 18);
    Vehicle& bike = *need("Levels/Level_18/Stunts/StuntBike").getComponent<Vehicle>();
    StuntModeScript& stunts =
        *need("Levels/Level_18/Stunts/StuntMode").getComponent<StuntModeScript>();
    ASSERT_EQ(stunts.Tracks.size(), 3u);
    for (const auto& track : stunts.Tracks)
        EXPECT_FALSE(track->activeSelf());
    EXPECT_LT(distance(player->object().position(), bike.object().position()), 8);

    getIn(bike);
    // Riding through the gate opens the popup and also hands the bike to the script as its player.
    // The ride button relies on that to put the bike on the start line.
    ASSERT_TRUE(hold(Key::W, 4, [&] { return widgets::isActive(ui->popup); }))
        << "the gate asks to start the stunts";
    EXPECT_EQ(stunts.player.get(), &bike.object());
    tap("GameCanvas/Popup/Buttons/RideButton");
    EXPECT_FALSE(widgets::isActive(ui->popup));
    EXPECT_LT(distance(bike.object().position(), stunts.playerPosition->position()), 0.2f);
    EXPECT_TRUE(stunts.Tracks[0]->activeSelf());

    // Each flag stops the bike; NEXT TRACK lets it go on the next track.
    const char* flags[] = {"Levels/Level_18/Stunts/Track1/Finish",
                           "Levels/Level_18/Stunts/Track2/Finish",
                           "Levels/Level_18/Stunts/Track3/Finish"};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(flags[t]);
        const SceneObject& flag = need(flags[t]);
        // Sets the bike 3.5 m short of the flag along the flag's own forward and gives it the same
        // heading, so holding W alone brings it there without steering.
        place(bike, flag.position() - flag.forward() * 3.5f + Vec3{0, 0.05f, 0},
              flag.rotation().eulerAngles().y);
        frames(2);
        // The banner has to be off at this point, since hold() would otherwise succeed before the
        // bike moves. The button tapped in the round before has hidden it.
        ASSERT_TRUE(hold(Key::W, 4, [&] { return widgets::isActive(ui->complete); }));
        EXPECT_TRUE(bike.rb->isKinematic());
        EXPECT_EQ(widgets::text(stunts.bannerButtonLabel), t < 2 ? "NEXT TRACK" : "FINISH");
        // The same button serves all three rounds. It frees the bike each time, even after the
        // last flag, where its label is FINISH and no further track comes on.
        tap("GameCanvas/CompleteBanner/Buttons/NextTrackButton");
        EXPECT_FALSE(bike.rb->isKinematic());
        if (t < 2) {
            EXPECT_TRUE(stunts.Tracks[t + 1]->activeSelf());
        }
    }
    // The last tap finds no track after index 2, so the index stays there and the win begins. The
    // stored level then moves from 18 to 19.
    EXPECT_EQ(stunts.rampIndex, 2);
    seconds(1.5);
    EXPECT_TRUE(widgets::isActive(ui->WinPanelActive)) << "all three tracks win the level";
    EXPECT_EQ(engine.service<grit::KeyValueStore>()->getInt("Levels"), 19);
}

}  // namespace
}  // namespace game::test
