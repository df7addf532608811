/*
 * Runs the shop around one index, current_Gun, and ownership flags kept in the progress store. A
 * step clamps the index, swaps the visible model and saves the selection; GunStatus then picks the
 * buy or play button from the saved flag. Buying takes the coins, sets that flag and refreshes
 * button and balance. Code that indexes GunData by current_Gun relies on hasGun, because both are
 * reflected fields that may not fit each other.
 */
#include "game/economy/gun_selection.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/economy/coins_manager.h"
#include "game/flow/main_menu_handler.h"
#include "game/flow/progress/progress_store.h"

namespace game {

bool Gun_Selection::hasGun() const {
    return current_Gun >= 0 && static_cast<size_t>(current_Gun) < GunData.size();
}

void Gun_Selection::onFirstFrame() {
    opened_ = true;
    showBalance();
    // Must come before GunStatus below, which reads this same key to choose the button for gun 0.
    ProgressStore::setInt(engine(), keys::gun(0), 1);  // the first gun is always owned
    if (GunData.empty()) {
        grit::log::warning("The gun shop has no guns");
        return;
    }
    if (!hasGun()) {
        grit::log::warning("Gun " + std::to_string(current_Gun) + " is not in the shop's list (" +
                           std::to_string(GunData.size()) + " guns); showing the first");
        current_Gun = 0;
    }
    showGun(current_Gun);
    GunStatus();
}

void Gun_Selection::onEnabled() {
    // Does nothing until onFirstFrame has set opened_, since that step replaces a bad index and
    // marks gun 0 as owned.
    if (!opened_ || !hasGun()) return;
    showGun(current_Gun);
    GunStatus();
}

void Gun_Selection::onFrame() {
    showBalance();
    // Casting before subtracting makes this -1 for an empty list instead of a huge unsigned
    // number, so index 0 then hides both buttons. With 3 guns, index 2 hides only Next.
    const int last = static_cast<int>(GunData.size()) - 1;
    widgets::setImageVisible(Next, current_Gun < last);
    widgets::setImageVisible(Prev, current_Gun > 0);
}

void Gun_Selection::showBalance() {
    // Every coin income goes to "Coins"; the shop shows and spends that balance.
    Coins = CoinsManager::t_currentAmount(engine(), Treasurery::Coins);
    widgets::setText(Coin_Text, std::to_string(Coins));
}

void Gun_Selection::showGun(int index) {
    // Hiding every model first means the previous index need not be remembered. The caller must
    // pass an index inside the list.
    for (const GunInfor& g : GunData)
        widgets::setActive(g.Gun, false);
    const GunInfor& gun = GunData[static_cast<size_t>(index)];
    widgets::setActive(gun.Gun, true);
    widgets::setText(Gun_Price, "Price:" + std::to_string(gun.Price));
}

void Gun_Selection::step(int delta) {
    if (!hasGun()) return;
    // The ends do not wrap: with 3 guns, stepping on from index 2 gives 3, which is clamped back
    // to 2. The hasGun check above also keeps the upper bound from being -1.
    current_Gun = std::clamp(current_Gun + delta, 0, static_cast<int>(GunData.size()) - 1);
    showGun(current_Gun);
    // Browsing alone saves the selection, bought or not; PlayerLoadout checks ownership for
    // itself.
    ProgressStore::setInt(engine(), keys::Selected, current_Gun);
    GunStatus();
}

void Gun_Selection::OnClickNext() {
    step(1);
}

void Gun_Selection::OnClickPrevious() {
    step(-1);
}

void Gun_Selection::GunStatus() {
    if (!hasGun()) return;
    switch (ProgressStore::getInt(engine(), keys::gun(current_Gun))) {
        case 0:
            widgets::setActive(Play_Button, false);
            widgets::setActive(Buy_Button, true);
            break;
        case 1:
            widgets::setActive(Play_Button, true);
            widgets::setActive(Buy_Button, false);
            break;
        // A flag other than 0 or 1 leaves both buttons as they were.
        default:
            break;
    }
}

void Gun_Selection::OnClickBuy() {
    if (!hasGun()) return;
    const std::string key = keys::gun(current_Gun);
    if (ProgressStore::getInt(engine(), key) == 1) return;  // owned: never charged twice
    // A negative price counts as 0, so -50 makes the gun free and can never pay coins out.
    const int price = std::max(0, GunData[static_cast<size_t>(current_Gun)].Price);
    if (CoinsManager::t_currentAmount(engine(), Treasurery::Coins) < price) return;
    CoinsManager::t_Delete(engine(), price, Treasurery::Coins);
    ProgressStore::setInt(engine(), key, 1);
    GunStatus();
    showBalance();
}

void Gun_Selection::OnClickSelect() {
    widgets::setActive(gun_SelectPenal, false);
    ProgressStore::setInt(engine(), keys::Selected, current_Gun);
}

void Gun_Selection::OnClickBack() {
    for (const GunInfor& g : GunData)
        widgets::setActive(g.Gun, false);
    if (MainMenuHandler* menu = MainMenuHandler::Instance.get()) {
        menu->MainMenu();
    } else {
        grit::log::warning("Gun shop closed, but the scene has no MainMenuHandler");
    }
}

}  // namespace game
