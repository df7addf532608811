#include "game/economy/player_loadout.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/progress/progress_store.h"
#include "game/player/third_person_controller.h"

namespace game {

bool PlayerLoadout::owned(grit::Engine& engine, int gunIndex) {
    return gunIndex == 0 || ProgressStore::getInt(engine, keys::gun(gunIndex)) == 1;
}

void PlayerLoadout::onFirstFrame() {
    grit::Engine& e = engine();
    if (!player) player = object().getComponentInChildren<ThirdPersonController>();
    if (!player) player = e.findFirst<ThirdPersonController>();
    ThirdPersonController* p = player.get();
    if (!p) {
        grit::log::warning("PlayerLoadout on '" + object().name() + "' finds no player");
        return;
    }
    // A weapon is the shop's gun of the same index (its switch ID).
    const int selected = ProgressStore::getInt(e, keys::Selected);
    int inHand = -1, firstOwned = -1;
    std::string carried = "bare hands";
    for (size_t i = 0; i < p->Weapons.size(); ++i) {
        Weapon* w = p->Weapons[i].get();
        if (!w) continue;
        w->Unlocked = owned(e, w->WeaponSwitchID);
        if (!w->Unlocked) continue;
        carried += ", " + w->WeaponName;
        if (firstOwned < 0) firstOwned = static_cast<int>(i);
        if (w->WeaponSwitchID == selected) inHand = static_cast<int>(i);
    }
    // A gun shown in the shop but not bought leaves the first gun owned in hand.
    if (inHand < 0) inHand = firstOwned;
    p->takeWeapon(inHand);
    const Weapon* held = p->WeaponInUse.get();
    grit::log::info("Loadout: " + carried + "; in hand: " + (held ? held->WeaponName : "none"));
}

}  // namespace game
