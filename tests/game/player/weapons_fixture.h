#pragma once
// The armed player rig (pistol, rifle, shotgun, sniper under the weapon pivot) on flat ground,
// with helpers to pick a weapon and to count the objects shots leave behind.
#include <string>

#include "engine/core/log.h"

#include "game/player/weapon.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {

class WeaponScene : public PlayerScene {
  protected:
    enum Gun { Pistol = 0, Rifle = 1, Shotgun = 2, Sniper = 3 };

    ThirdPersonController& spawnArmed(Vec3 at = {}) {
        grit::LogCapture log;
        grit::SceneObject* rig = content->instantiate("templates/player_armed.json", at, Quat{});
        EXPECT_NE(rig, nullptr) << (log.texts().empty() ? "" : log.texts().back());
        player = engine.findFirst<ThirdPersonController>();
        cam = engine.findFirst<CamPivotController>();
        EXPECT_NE(player, nullptr);
        step(8);
        return *player;
    }
    Weapon& gun(int i) const { return *player->Weapons.at(i).get(); }
    /// Switches forward until `i` is in the hands and lets the hands grip it.
    Weapon& select(int i) {
        for (int n = 0; n < 6 && player->WeaponID != i; ++n)
            player->_NextWeapon();
        EXPECT_EQ(player->WeaponID, i);
        step(40);
        return gun(i);
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& o : engine.objects())
            n += o->name() == name && !o->destroyPending();
        return n;
    }
    grit::SceneObject* find(const std::string& name) const {
        for (const auto& o : engine.objects())
            if (o->name() == name && !o->destroyPending()) return o.get();
        return nullptr;
    }
    grit::SceneObject& camera() const { return cam->mCamera->object(); }
};

}  // namespace game::test
