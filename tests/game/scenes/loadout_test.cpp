// The guns a mission starts with: the shipped gameplay scenes take bare hands and the guns owned in
// the shop, with the one chosen there in hand, and switching passes the others by.
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/kv_store.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

struct LoadoutCase {
    const char* name;
    const char* scene;
    std::vector<int> bought;  // shop indices with "Gun" + index = 1
    int selected;             // -1: never written
    const char* inHand;
    /// The weapons met by switching forward from the one in hand, round to it again.
    std::vector<const char*> cycle;
};

void PrintTo(const LoadoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadoutTest : public SceneTest, public ::testing::WithParamInterface<LoadoutCase> {};

std::string held(const ThirdPersonController& p) {
    const Weapon* w = p.WeaponInUse.get();
    return w ? w->WeaponName : "hands";
}

TEST_P(LoadoutTest, StartsWithTheChosenGunAndSwitchesOnlyThroughOwnedOnes) {
    const LoadoutCase& c = GetParam();
    auto* store = engine.service<grit::KeyValueStore>();
    for (int gun : c.bought)
        store->setInt("Gun" + std::to_string(gun), 1);
    if (c.selected >= 0) store->setInt("Selected", c.selected);
    GameManager::ensure(engine).Level_Selected = std::string(c.scene) == "GamePlay" ? 0 : 16;
    load(c.scene);
    frames(2);
    ThirdPersonController* p = engine.findFirst<ThirdPersonController>();
    ASSERT_TRUE(p);
    EXPECT_EQ(held(*p), c.inHand);
    EXPECT_TRUE(p->IsArmed);
    EXPECT_TRUE(log.contains(std::string("in hand: ") + c.inHand));
    for (const char* next : c.cycle) {
        p->_NextWeapon();
        frames(1);
        EXPECT_EQ(held(*p), next);
    }
    int active = 0;
    for (const auto& w : p->Weapons)
        active += w && w->object().activeSelf();
    EXPECT_EQ(active, 1) << "exactly the weapon in hand is out";
}

INSTANTIATE_TEST_SUITE_P(
    Shop, LoadoutTest,
    ::testing::Values(
        LoadoutCase{"FirstLaunch", "GamePlay", {}, -1, "Pistol", {"hands", "Pistol"}},
        LoadoutCase{
            "RifleBoughtAndChosen", "OperationMode", {1}, 1, "Rifle", {"hands", "Pistol", "Rifle"}},
        LoadoutCase{"TwoBoughtSniperChosen",
                    "GamePlay",
                    {1, 3},
                    3,
                    "Sniper",
                    {"hands", "Pistol", "Rifle", "Sniper"}},
        // Browsing the shop writes "Selected" too: a gun shown but not bought leaves the pistol.
        LoadoutCase{
            "ShownButNotBought", "GamePlay", {1}, 2, "Pistol", {"Rifle", "hands", "Pistol"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
