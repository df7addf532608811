// The gameplay HUD drawn offscreen in the training level, against golden images: the touch
// controls on foot with a rifle and while driving a car on a phone's 19.5:9 screen, and the
// desktop HUD looking through the sniper's scope. Each control is also compared in its own crop
// (GRITLINE_UPDATE_GOLDEN=1 rewrites the images after a deliberate change; a mismatch leaves the
// frame beside the test binary).
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/platform/kv_store.h"
#include "engine/ui/rect_transform.h"
#include "game/common/descendants.h"
#include "game/common/input_mode.h"
#include "game/flow/game_manager.h"
#include "game/hud/game_manager_and_ui.h"
#include "game/hud/touch_layout.h"
#include "game/player/third_person_controller.h"
#include "game/player/weapon.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

template <int kWidth, int kHeight>
class HudShot : public ScreenshotTest<kWidth, kHeight> {
  protected:
    using Base = ScreenshotTest<kWidth, kHeight>;
    using Base::engine;
    using Base::frames;

    /// Level 0 from its start, with touch controls as on a phone or desktop ones, the rifle
    /// and the sniper bought and `gun` chosen in the shop.
    void level0(bool touch, int gun = 1) {
        InputMode::of(engine).forceTouch = touch;
        auto* store = engine.template service<grit::KeyValueStore>();
        ASSERT_TRUE(store);
        store->setInt("Gun1", 1);
        store->setInt("Gun3", 1);
        store->setInt("Selected", gun);
        GameManager::ensure(engine).Level_Selected = 0;
        this->load("GamePlay");
        frames(10);
        player = engine.template findFirst<ThirdPersonController>();
        ASSERT_TRUE(player);
        hud = engine.template findFirst<GameManagerAndUI>();
        ASSERT_TRUE(hud);
    }
    /// The gun chosen in the shop is in hand; the hands take its grip.
    void arm(const std::string& gun) {
        const Weapon* w = player->WeaponInUse.get();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->WeaponName, gun);
        frames(60);
    }
    grit::SceneObject& named(const std::string& name) const {
        grit::SceneObject* o = findDescendant(hud->object(), name);
        if (!o) throw std::runtime_error("no HUD object " + name);
        return *o;
    }
    /// The crop of a HUD object as laid out, in picture pixels (top-left origin).
    grit::test::GoldenCrop crop(const std::string& name) const {
        const grit::Rect2 r =
            named(name).template getComponent<grit::RectTransform>()->screenRect();
        return {name, static_cast<int>(r.min.x), static_cast<int>(kHeight - r.max.y),
                static_cast<int>(r.width() + 0.5f), static_cast<int>(r.height() + 0.5f)};
    }
    void matches(const std::string& golden, const std::vector<std::string>& features) {
        const grit::render::Image img = this->shot();
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, golden));
        std::vector<grit::test::GoldenCrop> crops;
        for (const std::string& f : features)
            crops.push_back(crop(f));
        EXPECT_TRUE(grit::test::cropsMatchGolden(img, golden, crops));
    }

    ThirdPersonController* player = nullptr;
    GameManagerAndUI* hud = nullptr;
};

using PhoneHud = HudShot<780, 360>;
using TabletHud = HudShot<480, 360>;
using DesktopHud = HudShot<640, 360>;

// Hidden one at a time, each control changes 9 to 61 % of its crop.
TEST_F(PhoneHud, TouchControlsOnFootWithARifle) {
    level0(true);
    arm("Rifle");
    matches("hud_touch_on_foot", {"Move", "Run", "Fire", "Aim", "Jump", "Reload", "Roll", "Crouch",
                                  "RunRight", "PreviousWeapon", "NextWeapon", "WeaponInfo"});
}

TEST_F(PhoneHud, TouchControlsWhileDrivingACar) {
    level0(true);
    // A car just ahead of the player, who stands at its driver's door.
    const grit::Vec3 at = player->object().position() + grit::Vec3{2, 0, 4};
    auto* content = engine.template service<grit::ContentLibrary>();
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->instantiate("templates/vehicles/car.json", at, grit::Quat{}));
    player->object().setPosition(at + grit::Vec3{-2, 0, 0});
    frames(8);
    ASSERT_TRUE(player->ToEnterVehicle);
    EXPECT_TRUE(named("VehicleButton").activeInHierarchy()) << "offered at the door";
    this->tap("GameCanvas/GameHud/HudRoot/TouchControls/Vehicle/VehicleButton");
    frames(30);
    ASSERT_TRUE(player->IsDriving);
    ASSERT_TRUE(hud->VehicleButtonLabel);
    EXPECT_EQ(hud->VehicleButtonLabel->text, "GET OUT");
    matches("hud_touch_driving",
            {"SteerLeft", "SteerRight", "Gas", "Brake", "Handbrake", "Vehicle"});
}

TEST_F(PhoneHud, TheLayoutModeShowsEveryControlAndItsToolbar) {
    level0(true);
    arm("Rifle");
    TouchLayout* layout = hud->object().template getComponent<TouchLayout>();
    ASSERT_TRUE(layout);
    layout->StartEditing();
    layout->place("Jump", {-300, 470}, 1.3f);  // moved left and grown, as by a drag
    frames(4);
    EXPECT_TRUE(named("PickUp").activeInHierarchy());
    EXPECT_TRUE(named("Vehicle").activeInHierarchy());
    matches("hud_touch_layout_mode", {"LayoutToolbar", "Jump", "PickUp", "Vehicle", "Fire"});
    layout->ResetLayout();
}

// A 4:3 tablet: the thumbs' controls keep to their corners, clear of each other.
TEST_F(TabletHud, TouchControlsOnFootFitATablet) {
    level0(true);
    arm("Rifle");
    matches("hud_touch_on_foot_tablet", {"Move", "Fire", "Aim", "Jump", "Reload", "Roll", "Crouch",
                                         "NextWeapon", "WeaponInfo"});
}

TEST_F(DesktopHud, TheSnipersScopeWithItsAmmunitionAndTheKeys) {
    level0(false, 3);
    arm("Sniper");
    player->IsAiming = true;
    frames(40);
    matches("hud_desktop_sniper_scope", {"Scope", "WeaponInfo", "HintBar"});
}

}  // namespace
}  // namespace game::test
