// The gun shop: ownership, buying with the coin balance, stepping through the list.
#include <string>
#include <vector>

#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

class GunShopTest : public FlowTest {
  protected:
    // Filled in by openShop(), which every test has to call first. The component itself belongs to
    // the engine's scene.
    Gun_Selection* shop = nullptr;
    ObjectRef price, balance, play, buy, selectPanel, next, prev;
    std::vector<ObjectRef> models;

    // Opens a shop of three guns (0, 500, 1200) at `startGun` with `coins` in the store.
    void openShop(int coins, int startGun = 0, std::vector<int> prices = {0, 500, 1200}) {
        // Marking the first launch as done keeps the menu from paying its grant, so the balance
        // stays at the `coins` given.
        store->setInt("Start", 1);
        store->setInt("Coins", coins);
        startAtMenu();
        // Everything goes under the gun panel, which buildMenu() leaves inactive. The shop
        // therefore does not run while its fields are still being filled in.
        SceneObject& panel = *gunPanel;
        auto o = [&](const char* n) { return ObjectRef(&engine.createObject(n, &panel)); };
        price = &makeText(engine, "Price", &panel);
        balance = &makeText(engine, "Balance", &panel);
        play = o("Play");
        buy = o("Buy");
        selectPanel = o("SelectPanel");
        next = o("Next");
        // The arrows need an Image because the shop hides them at the ends of the list through
        // their image, which is what the tests look at.
        next->addComponent<grit::Image>();
        prev = o("Prev");
        prev->addComponent<grit::Image>();
        auto& s = engine.createObject("Shop", &panel).addComponent<Gun_Selection>();
        for (size_t i = 0; i < prices.size(); ++i) {
            models.push_back(o(("Gun" + std::to_string(i)).c_str()));
            // The price and the model are what the tests here use; the four numbers between them
            // are not checked.
            s.GunData.push_back({prices[i], 1, 2, 3, 4, models.back()});
        }
        s.current_Gun = startGun;
        s.Gun_Price = price;
        s.Coin_Text = balance;
        s.Play_Button = play;
        s.Buy_Button = buy;
        s.gun_SelectPenal = selectPanel;
        s.Next = next;
        s.Prev = prev;
        shop = &s;
        MainMenuHandler::Instance->OnClickGunSelection();  // the shop's first frame comes now
        frames(1);
    }
    int shown() const {
        // Gives the index of the one visible model, -1 when none is visible and -2 when several
        // are. An expected index thus also proves that the other guns are hidden.
        int n = -1;
        for (size_t i = 0; i < models.size(); ++i)
            if (on(models[i])) n = n == -1 ? static_cast<int>(i) : -2;
        return n;
    }
};

TEST_F(GunShopTest, OpeningShowsTheFirstGunOwnedWithItsButtons) {
    openShop(800);
    // Opening on the first gun marks it as owned in the store without a purchase. Ownership is
    // kept as 1 under "Gun" plus the index.
    EXPECT_EQ(store->getInt("Gun0"), 1);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(widgets::text(price), "Price:0");
    EXPECT_EQ(widgets::text(balance), "800");
    EXPECT_EQ(shop->Coins, 800);
    EXPECT_TRUE(on(play));
    EXPECT_FALSE(on(buy));
    EXPECT_FALSE(widgets::imageVisible(prev));
    EXPECT_TRUE(widgets::imageVisible(next));
}

TEST_F(GunShopTest, OpeningOnAnUnownedGunShowsTheBuyButton) {
    // Gun 1 is not owned at the start, and being able to afford it (800 against 500) does not make
    // it playable before it is bought.
    openShop(800, 1);
    EXPECT_EQ(widgets::text(price), "Price:500");
    EXPECT_FALSE(on(play));
    EXPECT_TRUE(on(buy));
}

struct BuyCase {
    const char* name;
    int coins;
    int gun;  // the gun on show when buying
    std::vector<int> prices;
    bool owned;  // after the buy
    int coinsAfter;
};

// Each row opens a shop of its own (a fresh fixture): the shop is built once per menu.
class GunShopBuy : public GunShopTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(GunShopBuy, BuyingOwnsTheGunOnlyForItsPriceAndNeverChargesTwice) {
    const BuyCase& c = GetParam();
    openShop(c.coins, c.gun, c.prices);
    const std::string owned = "Gun" + std::to_string(c.gun);
    // The buttons and the stored balance are checked right after the click, while the balance text
    // is read one frame later.
    shop->OnClickBuy();
    EXPECT_EQ(store->getInt(owned), c.owned ? 1 : 0);
    EXPECT_EQ(store->getInt("Coins"), c.coinsAfter);
    EXPECT_EQ(on(play), c.owned);
    EXPECT_EQ(on(buy), !c.owned);
    frames(1);
    EXPECT_EQ(widgets::text(balance), std::to_string(c.coinsAfter));
    shop->OnClickBuy();  // owned: never charged again; short: still nothing
    EXPECT_EQ(store->getInt("Coins"), c.coinsAfter);
    EXPECT_EQ(store->getInt("Coin"), 0) << "the balance has one key";
}

// The rows buy gun 1 or 2, as gun 0 is already owned on opening. 800 - 500 leaves 300, 1199 is one
// short of 1200, and 1200 - 1200 leaves 0. A price of -50 hands over the gun but keeps the balance
// at 0 instead of raising it to 50.
INSTANTIATE_TEST_SUITE_P(
    Prices, GunShopBuy,
    ::testing::Values(BuyCase{"EnoughCoinsSpendThePrice", 800, 1, {0, 500, 1200}, true, 300},
                      BuyCase{"OneCoinShortBuysNothing", 1199, 2, {0, 500, 1200}, false, 1199},
                      BuyCase{"TheExactPriceBuysIt", 1200, 2, {0, 500, 1200}, true, 0},
                      BuyCase{"AFreeGunCostsNothing", 0, 1, {0, 0, -50}, true, 0},
                      BuyCase{"ANegativePriceAddsNoCoins", 0, 2, {0, 0, -50}, true, 0}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

TEST_F(GunShopTest, SteppingStopsAtBothEnds) {
    openShop(0);
    shop->OnClickPrevious();
    EXPECT_EQ(shop->current_Gun, 0);
    EXPECT_EQ(store->getInt("Selected"), 0);
    // Two steps reach the last of three guns; the other two must leave the index at 2 and not run
    // past the list.
    for (int i = 0; i < 4; ++i)
        shop->OnClickNext();
    EXPECT_EQ(shop->current_Gun, 2);
    EXPECT_EQ(shown(), 2);
    // The index and the models change with the click, but the arrows are read after a frame.
    frames(1);
    EXPECT_FALSE(widgets::imageVisible(next));
    EXPECT_TRUE(widgets::imageVisible(prev));
    shop->OnClickPrevious();
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(store->getInt("Selected"), 1);
}

TEST_F(GunShopTest, ChooseClosesThePanelAndBackReturnsToTheMenu) {
    openShop(0);
    shop->OnClickNext();
    shop->OnClickSelect();
    EXPECT_FALSE(on(selectPanel));
    EXPECT_EQ(store->getInt("Selected"), 1);
    // Back is called by its registered name, so this also fails if the method is missing from the
    // type registry. It hides all the models, hence -1.
    ASSERT_TRUE(engine.types().invoke(*shop, "OnClickBack"));
    EXPECT_EQ(shown(), -1);
    EXPECT_TRUE(on(menuMain));
    EXPECT_FALSE(on(gunPanel));
}

TEST_F(GunShopTest, ReopeningAfterBackShowsTheGunOnShowAgain) {
    openShop(0);
    shop->OnClickNext();
    shop->OnClickBack();
    ASSERT_EQ(shown(), -1);
    // Back hid the models but kept the index at 1, so reopening has to show gun 1 again, still
    // unowned and therefore with the buy button.
    MainMenuHandler::Instance->OnClickGunSelection();
    frames(1);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(widgets::text(price), "Price:500");
    EXPECT_TRUE(on(buy));
    EXPECT_FALSE(on(play));
}

TEST_F(GunShopTest, AStartOutsideTheListShowsTheFirstGun) {
    // Index 9 is beyond the three guns, so the shop falls back to 0 with a warning.
    openShop(0, 9);
    EXPECT_EQ(shop->current_Gun, 0);
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "not in the shop's list"));
}

TEST_F(GunShopTest, AnEmptyListIsHarmless) {
    // With no guns there is no valid index, so none of the handlers may read an entry, and the
    // balance must stay at 100.
    openShop(100, 0, {});
    shop->OnClickNext();
    shop->OnClickPrevious();
    shop->OnClickBuy();
    shop->OnClickSelect();
    frames(2);
    EXPECT_EQ(store->getInt("Coins"), 100);
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "no guns"));
}

}  // namespace
}  // namespace game::test
