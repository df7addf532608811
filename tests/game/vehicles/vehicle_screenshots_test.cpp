// A car driven through the town and the motorcycle leaning through a bend, drawn offscreen from
// the shipped scenes on a desktop 16:9 screen and a phone's 19.5:9 one, against golden images.
#include <cstdlib>

#include "engine/input/input_map.h"
#include "engine/input/input_system.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

template <int W, int H>
class DrivingShot : public ScreenshotTest<W, H> {
  protected:
    void play(const char* scene, int level) {
        input = &grit::input::installInput(this->engine);
        input->state().setMap(
            grit::input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json"));
        GameManager::ensure(this->engine).Level_Selected = level;
        this->load(scene);
        this->frames(8);
    }
    void key(Key k, bool down) {
        input->queue(InputEvent::key(down ? EventType::KeyDown : EventType::KeyUp, k));
    }
    /// Walks to the driver's door of the vehicle at `path` and gets in.
    void getIn(const std::string& path) {
        const grit::SceneObject& v = this->need(path);
        ThirdPersonController* p = this->engine.template findFirst<ThirdPersonController>();
        p->object().setPosition(v.position() - v.right() * 1.6f);
        this->frames(4);
        key(Key::E, true);
        this->frames(1);
        key(Key::E, false);
        this->frames(2);
        ASSERT_TRUE(p->IsDriving);
    }
    void hold(Key k, double seconds) {
        key(k, true);
        this->seconds(seconds);
        key(k, false);
    }
    void carThroughTown(const char* golden) {
        play("GamePlay", 6);
        getIn("Levels/Level_06/Drive/EscapeCar");
        key(Key::W, true);
        this->seconds(2.5);  // along the first street, the camera behind
        const auto img = this->shot();
        key(Key::W, false);
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, golden));
    }
    void bikeThroughABend(const char* golden) {
        play("OperationMode", 18);
        getIn("Levels/Level_18/Stunts/StuntBike");
        key(Key::W, true);
        this->seconds(0.8);  // the bend comes before the stunt-mode gate and its prompt
        key(Key::D, true);
        this->seconds(0.9);
        const auto img = this->shot();
        key(Key::D, false);
        key(Key::W, false);
        const auto* bike =
            this->need("Levels/Level_18/Stunts/StuntBike").template getComponent<Vehicle>();
        EXPECT_LT(bike->lean(), -15) << "leaning into the bend";
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, golden));
    }

    grit::input::InputSystem* input = nullptr;
};

using DesktopDriving = DrivingShot<640, 360>;
using PhoneDriving = DrivingShot<780, 360>;

TEST_F(DesktopDriving, CarThroughTheTown) {
    carThroughTown("vehicle_car_driving");
}
TEST_F(PhoneDriving, CarThroughTheTown) {
    carThroughTown("vehicle_car_driving_phone");
}
TEST_F(DesktopDriving, MotorcycleLeaningThroughABend) {
    bikeThroughABend("vehicle_bike_bend");
}
TEST_F(PhoneDriving, MotorcycleLeaningThroughABend) {
    bikeThroughABend("vehicle_bike_bend_phone");
}

}  // namespace
}  // namespace game::test
