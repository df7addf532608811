#pragma once
// The armed player on flat ground with the shipped gameplay HUD (templates/hud/game_hud.json)
// under its own canvas, on a 2340 x 1080 phone screen, fed by fingers as the platform reports
// them: touch events in window pixels from the top-left corner.
#include <string>

#include "engine/ui/rect_transform.h"
#include "game/common/descendants.h"
#include "game/common/input_mode.h"
#include "game/hud/game_manager_and_ui.h"
#include "game/player/input/virtual_controls.h"
#include "tests/game/hud/hud_fixture.h"

namespace game::test {

class TouchScene : public HudScene {
  protected:
    static constexpr float kWidth = 2340, kHeight = 1080;

    void SetUp() override {
        HudScene::SetUp();
        InputEvent size = InputEvent::of(EventType::Resize);
        size.x = kWidth;
        size.y = kHeight;
        input->queue(size);
    }

    /// The player, the HUD, and touch controls as with --mobile (unless `touch` is false).
    void spawn(bool touch = true) {
        InputMode::of(engine).forceTouch = touch;
        flatGround();
        // The HUD first: the rig's input system finds the on-screen controls when it is made.
        instantiateHud();
        spawnArmed();
        step(12);  // the panels' control starts 0.1 s in
    }
    /// A HUD of its own under a new canvas (a second one: as after a restart).
    void instantiateHud() {
        grit::LogCapture log;
        grit::SceneObject* hud = content->instantiate("templates/hud/game_hud.json", &canvas());
        ASSERT_NE(hud, nullptr) << (log.texts().empty() ? "" : log.texts().back());
        manager = hud->getComponent<GameManagerAndUI>();
        crosshair = hud->findChild("HudRoot/PlayerHud/Crosshair")->getComponent<Crosshair>();
        ASSERT_TRUE(manager && crosshair);
    }

    /// The first object of that name in the HUD (depth first, inactive ones too).
    grit::SceneObject& named(const std::string& name) const {
        grit::SceneObject* o = findDescendant(hud(), name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    grit::SceneObject& hud() const { return manager->object(); }
    template <class T>
    T& on(const std::string& name) const {
        T* c = named(name).getComponent<T>();
        if (!c) throw std::runtime_error(name + " has no such component");
        return *c;
    }
    bool shown(const std::string& name) const { return named(name).activeInHierarchy(); }
    /// A widget's centre on the UI's screen (pixels from the bottom-left corner).
    grit::Vec2 centre(const std::string& name) const {
        return on<grit::RectTransform>(name).screenRect().center();
    }

    /// A finger event at a UI screen point (turned into window pixels, y down).
    void finger(EventType type, int id, grit::Vec2 at) {
        input->queue(InputEvent::touch(type, id, at.x, kHeight - at.y));
    }
    void press(int id, grit::Vec2 at) { finger(EventType::TouchDown, id, at); }
    void drag(int id, grit::Vec2 at) { finger(EventType::TouchMove, id, at); }
    void lift(int id, grit::Vec2 at) { finger(EventType::TouchUp, id, at); }

    /// Bare hands, and the hands let go of the gun.
    void bareHands() {
        for (int n = 0; n < 6 && player->WeaponID != -1; ++n)
            player->_NextWeapon();
        EXPECT_EQ(player->WeaponID, -1);
        step(10);
    }

    GameManagerAndUI* manager = nullptr;
};

}  // namespace game::test
