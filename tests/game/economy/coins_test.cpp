// The currency store: the first-launch grant, the energy ceiling, unbounded balances and the
// 32-bit clamp, all without needing a live store component.
#include <limits>

#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

class CoinsTest : public FlowTest {
  protected:
    // Entries that are exactly the currency log line.
    int coinLines() const {
        int n = 0;
        for (const auto& e : log.entries())
            n += e.text == "Coin";
        return n;
    }
};

TEST_F(CoinsTest, TheFirstLaunchGrantIsPaidOnce) {
    startAtMenu();
    EXPECT_EQ(store->getInt("Energy"), 40);
    EXPECT_EQ(store->getInt("Daimonds"), 100);
    EXPECT_EQ(store->getInt("Coins"), 500);
    EXPECT_EQ(store->getInt("Start"), 1);
    EXPECT_EQ(coinLines(), 3);

    store->setInt("Coins", 20);
    ASSERT_TRUE(engine.loadNow("MainMenu"));
    frames(2);
    EXPECT_EQ(store->getInt("Coins"), 20);
    EXPECT_EQ(coinLines(), 3);
}

TEST_F(CoinsTest, TheCoinTextFollowsTheBalanceEveryFrame) {
    startAtMenu();
    frames(1);
    EXPECT_EQ(widgets::text(coinText), "500");
    CoinsManager::t_Add(engine, 300, Treasurery::Coins);
    frames(1);
    EXPECT_EQ(widgets::text(coinText), "800");
}

TEST_F(CoinsTest, AddsAndDeletesFollowTheCeilingAndNoFloor) {
    struct Case {
        Treasurery type;
        int start;
        bool add;
        int amount;
        int expected;
    };
    const int max = std::numeric_limits<int>::max(), min = std::numeric_limits<int>::min();
    const Case cases[] = {
        {Treasurery::Energy, 35, true, 10, 40},
        {Treasurery::Energy, 40, true, 0, 40},
        {Treasurery::Energy, 45, true, 0, 40},
        {Treasurery::Energy, 45, true, -10, 35},
        {Treasurery::Energy, 10, false, 30, -20},
        {Treasurery::Coins, 500, true, 300, 800},
        {Treasurery::Coins, 500, false, 600, -100},
        {Treasurery::Daimonds, 0, true, 100, 100},
        {Treasurery::Coins, max - 10, true, 300, max},
        {Treasurery::Coins, min + 1, false, 5, min},
        {Treasurery::Coins, 5, false, min, max},
        {Treasurery::Daimonds, 1, true, min, min + 1},
    };
    for (const Case& c : cases) {
        const char* key = treasureryKey(c.type);
        store->setInt(key, c.start);
        if (c.add)
            CoinsManager::t_Add(engine, c.amount, c.type);
        else
            CoinsManager::t_Delete(engine, c.amount, c.type);
        EXPECT_EQ(store->getInt(key), c.expected)
            << key << " " << c.start << (c.add ? " + " : " - ") << c.amount;
        EXPECT_EQ(CoinsManager::t_currentAmount(engine, c.type), c.expected);
    }
    EXPECT_FALSE(CoinsManager::instance);  // none of it needed a live store
}

TEST_F(CoinsTest, EveryAddLogsCoinAndDeletesDoNot) {
    CoinsManager::t_Add(engine, 1, Treasurery::Energy);
    CoinsManager::t_Add(engine, 1, Treasurery::Daimonds);
    CoinsManager::t_Delete(engine, 1, Treasurery::Coins);
    EXPECT_EQ(coinLines(), 2);
}

TEST_F(CoinsTest, AnUnknownCurrencyTouchesNothing) {
    CoinsManager::t_Add(engine, 5, static_cast<Treasurery>(7));
    CoinsManager::t_Delete(engine, 5, static_cast<Treasurery>(-1));
    EXPECT_EQ(CoinsManager::t_currentAmount(engine, static_cast<Treasurery>(7)), 0);
    EXPECT_EQ(log.count("Unknown currency"), 2);
}

TEST_F(CoinsTest, ALiveStoreKeepsTheSlot) {
    startAtMenu();
    grit::Ref<CoinsManager> first = CoinsManager::instance;
    auto& second = engine.createObject("MoreCoins").addComponent<CoinsManager>();
    EXPECT_TRUE(CoinsManager::instance == first);
    EXPECT_NE(CoinsManager::instance.get(), &second);
}

}  // namespace
}  // namespace game::test
