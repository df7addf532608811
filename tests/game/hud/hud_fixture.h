#pragma once
// The armed player rig on flat ground with the shipped HUD template under a canvas of its own,
// laid out on a 1920 x 1080 screen (one canvas unit per pixel).
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/hud/crosshair.h"
#include "game/hud/player_health_bar.h"
#include "tests/game/player/weapons_fixture.h"

namespace game::test {

class HudScene : public WeaponScene {
  protected:
    void SetUp() override {
        WeaponScene::SetUp();
        ui = &grit::installUi(engine);
        ui->setScreenSize(1920, 1080);
    }

    grit::SceneObject& canvas() {
        grit::SceneObject& c = engine.createObject("GameCanvas");
        auto& canvas = c.addComponent<grit::Canvas>();
        canvas.referenceResolution = {1920, 1080};
        canvas.matchWidthOrHeight = 1;
        return c;
    }
    /// The shipped HUD; its widgets find the player by tag.
    void spawnHud() {
        grit::LogCapture log;
        grit::SceneObject* hud = content->instantiate("templates/ui/hud.json", &canvas());
        ASSERT_NE(hud, nullptr) << (log.texts().empty() ? "" : log.texts().back());
        crosshair = hud->findChild("Crosshair")->getComponent<Crosshair>();
        bar = hud->findChild("HealthBar")->getComponent<PlayerHealthBar>();
        ASSERT_TRUE(crosshair && bar);
    }
    grit::RectTransform& tick(const char* name) const {
        return *crosshair->object().findChild(name)->getComponent<grit::RectTransform>();
    }
    grit::Image& barImage(const char* name) const {
        return *bar->object().findChild(name)->getComponent<grit::Image>();
    }

    grit::UiSystem* ui = nullptr;
    Crosshair* crosshair = nullptr;
    PlayerHealthBar* bar = nullptr;
};

}  // namespace game::test
