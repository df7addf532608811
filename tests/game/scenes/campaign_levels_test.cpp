// Every level group of both gameplay scenes, switched on alone as the game does when the level
// is played: it starts the player at its own start point, types an instruction, and holds at
// least one way to end the level, and fails it when the player dies.
#include <cstdio>
#include <string>
#include <vector>

#include "game/ai/vigil_ai.h"
#include "game/combat/destructible_object.h"
#include "game/common/widgets.h"
#include "game/flow/check_levels.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"
#include "game/level/disable_event.h"
#include "game/level/hold_out_clock.h"
#include "game/level/player_start_point.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/stunt_mode_script.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::SceneObject;

// One run of the level test. The scene is part of the key because level 15 is checked in both
// scenes.
struct LevelCase {
    const char* scene;
    int level;
};

// Collects the components of one type below a level group. The pointers are borrowed from the
// loaded scene, so they must not be kept across another load.
template <class T>
std::vector<T*> under(const SceneObject& root) {
    std::vector<T*> out;
    root.getComponentsInChildren(out, true);
    return out;
}

// Compares the registered type name exactly, so a type can be looked for without including its
// header. A derived type registered under another name does not match.
bool hasComponentNamed(const SceneObject& root, const std::string& type) {
    std::vector<grit::Component*> all;
    root.getComponentsInChildren(all, true);
    for (const grit::Component* c : all)
        if (c->type().name == type) return true;
    return false;
}

// Searches depth first and counts the root itself; the first match ends the search.
bool hasTagged(const SceneObject& root, const std::string& tag) {
    if (root.compareTag(tag)) return true;
    for (const SceneObject* c : root.children())
        if (hasTagged(*c, tag)) return true;
    return false;
}

// The ends the game provides, as the group holds them.
std::vector<std::string> waysToEnd(const SceneObject& group, int level, int missionTargets) {
    // The caller just asks whether this list is empty. The texts name the ends for a reader, and
    // an end may be listed twice without harm.
    std::vector<std::string> ends;
    const auto agents = under<VigilAI>(group);
    // A kill target counts only if the group holds enough agents to reach it: 5 targets with 4
    // agents give no end, and neither does a target of 0.
    if (missionTargets > 0 && static_cast<int>(agents.size()) >= missionTargets)
        ends.push_back("kill count");
    if (!under<TriggerInstruction>(group).empty()) ends.push_back("hold-out in a car");
    // A clock without its timer is passed over, as it does not count as an end here.
    for (const HoldOutClock* h : under<HoldOutClock>(group))
        if (h->timer) ends.push_back("hold-out countdown");
    for (const DisableEvent* e : under<DisableEvent>(group))
        for (const grit::BoundCall& c : e->calls)
            if (c.method == "Level4_function") ends.push_back("second counted destroy");
    if (!under<StuntModeScript>(group).empty()) ends.push_back("stunt tracks");
    // Both halves are needed: a marker tagged "win" and a vehicle in the same group.
    if (hasTagged(group, "win") && !under<Vehicle>(group).empty())
        ends.push_back("vehicle markers");
    for (const char* type : {"AI_Distance", "AI_Health", "StealthMission"})
        if (hasComponentNamed(group, type)) ends.push_back(type);
    // Level 2's thirteenth counted target wins through the level counter.
    if (level == 2)
        if (const Check_Levels* checks = Check_Levels::Instance.get();
            checks && checks->nextHalf_mission3 && checks->nextHalf_mission3->isChildOf(group) &&
            !under<DestructibleObject>(*checks->nextHalf_mission3).empty())
            ends.push_back("thirteenth counted target");
    return ends;
}

class CampaignLevel : public SceneTest, public ::testing::WithParamInterface<LevelCase> {};

// Collects what is wrong as text and reports it at the end, so one run shows several faults of a
// level instead of stopping at the first.
TEST_P(CampaignLevel, StartsAtItsOwnPointWithAnInstructionAndAWayToEnd) {
    const LevelCase c = GetParam();
    load("MainMenu");
    frames(1);
    // The choice is made while the menu is loaded and carries over into the gameplay scene, so it
    // has to be written before that load.
    GameManager::Instance->Level_Selected = c.level;
    // With wave mode on, the arena would take the place of the level group under test.
    GameManager::Instance->WaveMode = false;
    load(c.scene);
    frames(2);
    GamePlayHandler& gp = *GamePlayHandler::Instance.get();
    std::vector<std::string> problems;
    const LevelInfo* entry = gp.currentLevel();
    SceneObject* group = entry ? entry->Level.get() : nullptr;
    if (!group) {
        problems.push_back("no level group");
    } else {
        EXPECT_TRUE(group->activeInHierarchy());
        // Exactly one group may be on. Entries without a group are skipped.
        for (const LevelInfo& other : gp.Levels)
            if (other.Level && other.Level.get() != group) {
                EXPECT_FALSE(other.Level->activeSelf()) << other.Level->path();
            }

        const auto starts = under<PlayerStartPoint>(*group);
        ThirdPersonController* player = engine.findFirst<ThirdPersonController>();
        // None and several are both reported, and the distance is measured only when there is a
        // single start point to measure from.
        if (starts.size() != 1) {
            problems.push_back(std::to_string(starts.size()) + " start points");
        } else if (player) {
            seconds(0.5);
            // The full distance, height included, so a player who has dropped or been lifted more
            // than 0.3 m is reported as well.
            const float off =
                (player->object().position() - starts[0]->object().position()).length();
            if (off > 0.3f)
                problems.push_back("the player stands " + std::to_string(off) + " m off its start");
        }

        const ObjectiveHandler* oh = ObjectiveHandler::Instance.get();
        // The handler must sit inside this group; one that belongs to another level or to the
        // scene at large does not count.
        if (!oh || !oh->object().isChildOf(*group)) {
            problems.push_back("no instruction of its own");
        } else if (oh->Current_Instruction < 0 ||
                   oh->Current_Instruction >= static_cast<int>(oh->Instructions.size()) ||
                   oh->Instructions[oh->Current_Instruction].size() < 20) {
            // Reached for an index outside the list or a text under 20 characters. The bounds are
            // tested first, so the list is never read out of range.
            problems.push_back("an empty instruction");
        }

        if (waysToEnd(*group, c.level, entry->missionTargets).empty())
            problems.push_back("no way to end");

        // The player's death ends the level with the fail panel, in either scene.
        const UIManager* ui = UIManager::Instance.get();
        // Kept for last because it ends the level, while the checks above need it still running.
        if (player && ui && ui->failPanel) {
            player->Health = 0;
            seconds(2);
            if (!ui->failPanel->activeInHierarchy())
                problems.push_back("no fail panel after the player's death");
        }
    }
    for (const std::string& p : problems)
        ADD_FAILURE() << c.scene << " level " << c.level << ": " << p;
}

// Levels 0 to 15 run in "GamePlay" and 15 onwards in "OperationMode", so level 15 appears twice
// and each scene must hold its own working copy.
std::vector<LevelCase> everyLevel() {
    std::vector<LevelCase> cases;
    for (int level = 0; level <= 15; ++level)
        cases.push_back({"GamePlay", level});
    // "OperationMode" holds the campaign from the level the win panel's next button opens there.
    for (int level = 15; level < GameManager::kCampaignLevels; ++level)
        cases.push_back({"OperationMode", level});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignLevel, ::testing::ValuesIn(everyLevel()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             char name[48];
                             // Gives names such as GamePlay_07. Googletest needs them unique and
                             // made of letters, digits and underscores, and the two digits keep
                             // them in level order when sorted.
                             std::snprintf(name, sizeof name, "%s_%02d", info.param.scene,
                                           info.param.level);
                             return std::string(name);
                         });

// After the last mission the win panel says the campaign is done and NEXT opens the wave mode;
// the mission before it leads on to the last one as usual.
struct CampaignEndCase {
    // The level that is won, the title its panel must show, and whether wave mode must be on after
    // NEXT.
    int wonLevel;
    const char* title;
    bool waveMode;
};

class CampaignEnd : public SceneTest, public ::testing::WithParamInterface<CampaignEndCase> {};

TEST_P(CampaignEnd, TheWinPanelSaysWhatComesNext) {
    const CampaignEndCase c = GetParam();
    load("MainMenu");
    frames(1);
    GameManager::Instance->Level_Selected = c.wonLevel;
    load("OperationMode");
    frames(2);
    UIManager& ui = *UIManager::Instance.get();
    // The win is called directly, so no mission has to be played; the wait after it gives the
    // panel time to appear.
    ui.MissionComplete();
    seconds(1.1);
    ASSERT_TRUE(ui.WinPanelActive->activeInHierarchy());
    EXPECT_EQ(widgets::text(ui.WinPanelActive->findChild("Card/TitleBar/Title")), c.title);

    // Also called directly, not tapped. The scene name stays the same in both cases, so what tells
    // them apart is the wave flag and which part of the scene is on.
    ui.OnClickNext();
    frames(2);
    EXPECT_EQ(engine.activeSceneName(), "OperationMode");
    EXPECT_EQ(GameManager::Instance->WaveMode, c.waveMode);
    GamePlayHandler& gp = *GamePlayHandler::Instance.get();
    EXPECT_EQ(gp.WaveArena->activeSelf(), c.waveMode);
    const LevelInfo* next = gp.currentLevel();
    // Written to accept either form of "no level" in wave mode: a null entry or a group that is
    // switched off. After level 18 the next group must exist and be on.
    EXPECT_EQ(next && next->Level->activeSelf(), !c.waveMode);
}

// Level 18 leads on to 19 as an ordinary mission, while 19 is the last and opens the wave mode.
INSTANTIATE_TEST_SUITE_P(Campaign, CampaignEnd,
                         ::testing::Values(CampaignEndCase{18, "MISSION COMPLETE", false},
                                           CampaignEndCase{19, "CAMPAIGN COMPLETE", true}));

}  // namespace
}  // namespace game::test
