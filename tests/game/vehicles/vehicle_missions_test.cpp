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

class VehicleMission : public SceneTest {
  protected:
    void play(const char* scene, int level) {
        input = &grit::input::installInput(engine);
        input->state().setMap(
            grit::input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json"));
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
        player->object().setPosition(car.position() - car.right() * 1.8f);
        frames(4);
        ASSERT_TRUE(player->ToEnterVehicle);
        press(Key::E);
        frames(2);
        ASSERT_TRUE(player->IsDriving);
    }
    /// Puts the vehicle somewhere at rest, facing `yaw`.
    static void place(Vehicle& v, Vec3 at, float yaw) {
        v.object().setPositionAndRotation(at, Quat::euler(0, yaw, 0));
        v.rb->setVelocity({});
        v.rb->setAngularVelocity({});
    }
    /// Holds a key until `done` or the time runs out.
    template <class Done>
    bool hold(Key k, double seconds, Done done) {
        key(k, true);
        bool ok = false;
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
    Vehicle& car = *need("Levels/Level_06/Drive/GetawayCar").getComponent<Vehicle>();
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
    Vehicle& car = *need("Levels/Level_06/Drive/GetawayCar").getComponent<Vehicle>();
    getIn(car);
    // Straight on at the first crossing instead of turning north.
    place(car, {30, 0.05f, -40}, 90);
    frames(2);
    ASSERT_TRUE(hold(Key::W, 6, [&] { return widgets::isActive(ui->failed); }));
    EXPECT_FALSE(car.rb->isKinematic());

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

TEST_F(VehicleMission, LevelSeventeensHoldOutStartsWhenTheCarArrives) {
    play("OperationMode", 17);
    Vehicle& car = *need("Levels/Level_17/DepotCar").getComponent<Vehicle>();
    EXPECT_LT(distance(player->object().position(), car.object().position()), 20)
        << "a car within reach of the start";
    TriggerInstruction& hold =
        *need("Levels/Level_17/HoldVolume").getComponent<TriggerInstruction>();
    getIn(car);
    place(car, {-9, 0.05f, 19}, 0);  // past the crates, in front of the depot
    frames(2);
    ASSERT_TRUE(this->hold(Key::W, 6, [&] { return hold.triggered(); }));
    frames(2);
    EXPECT_EQ(ObjectiveHandler::Instance->prompt(), hold.triggerInstruction)
        << "the driver riding through is no player on foot";
    const float left = hold.finalcountdown;
    seconds(2.5);
    EXPECT_LT(hold.finalcountdown, left) << "the countdown runs";
}

}  // namespace
}  // namespace game::test
