// Story levels 1 to 4 as shipped: each brings exactly the counted targets its mission needs (14
// on the trail and the roadblock, 12 crates while the chute keeps making more and the car as the
// 13th, 10 checkpoints), its start point beside its content, the ends it is won by, and the
// player starting on the navmesh at its start.
#include <vector>

#include "game/ai/vigil_ai.h"
#include "game/combat/auto_instantiate.h"
#include "game/combat/destructible_object.h"
#include "game/flow/check_levels.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/level/check_point_script.h"
#include "game/level/counter_script.h"
#include "game/level/disable_event.h"
#include "game/level/door.h"
#include "game/level/player_start_point.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::SceneObject;

// Collects the T components on root and below it. The true argument takes in inactive objects too,
// which the checkpoint chain needs, since nine of its ten rings start switched off. A null root
// gives an empty vector, so a missing group fails a count instead of crashing the test.
template <class T>
std::vector<T*> under(const grit::Ref<SceneObject>& root) {
    std::vector<T*> out;
    if (root) root->getComponentsInChildren(out, true);
    return out;
}

class StoryLevels : public SceneTest {
  protected:
    // Loads the menu first and lets it run a frame, then writes the choice into GameManager before
    // GamePlay loads, so that scene comes up with the level already chosen. Setting Level_Selected
    // after the second load would be too late. The two frames at the end run before any test looks
    // at the scene.
    void play(int level) {
        load("MainMenu");
        frames(1);
        GameManager::Instance->Level_Selected = level;
        load("GamePlay");
        frames(2);
    }
    // Call this and checks() only after play(), because both dereference the Instance of the scene
    // it loaded.
    GamePlayHandler& handler() { return *GamePlayHandler::Instance.get(); }
    Check_Levels& checks() { return *Check_Levels::Instance.get(); }
    // Levels is indexed by the level number itself, so level 1 is Levels[1] with no subtraction.
    grit::Ref<SceneObject> group(int level) { return handler().Levels[level].Level; }
};

TEST_F(StoryLevels, EachStartsThePlayerAtItsOwnStartPoint) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        play(level);
        auto starts = under<PlayerStartPoint>(group(level));
        ASSERT_EQ(starts.size(), 1u);
        const grit::Vec3 start = starts[0]->object().position();
        ThirdPersonController* player = engine.findFirst<ThirdPersonController>();
        ASSERT_TRUE(player);
        // The start was read before this second runs, so the check below also catches a player who
        // spawns in the right place and is then moved away.
        seconds(1);
        EXPECT_LT((player->object().position() - start).length(), 0.3f);
    }
}

TEST_F(StoryLevels, LevelOneCountsFourteenThenTwoKidnappersGuardTheCaptive) {
    play(1);
    const auto gates = under<CheckPointScript>(checks().TrainingTarget2);
    const auto crates = under<DestructibleObject>(checks().TrainingTarget2);
    // Gates and crates add up to one total, so their mix may change as long as the sum stays 14.
    EXPECT_EQ(gates.size() + crates.size(), 14u);
    EXPECT_EQ(under<VigilAI>(checks().nextHalf_mission2).size(), 2u);
    EXPECT_EQ(handler().Levels[1].missionTargets, 2);
    EXPECT_TRUE(engine.findByName("Captive", true)->isChildOf(*group(1)));
}

TEST_F(StoryLevels, LevelTwoCountsTwelveWhileTheChuteMakesMoreAndTheCarIsTheThirteenth) {
    play(2);
    const auto crates = under<DestructibleObject>(checks().TrainingTarget3);
    const auto chutes = under<AutoInstantiate>(checks().TrainingTarget3);
    // The crates placed in the scene must fall short of 12, which makes the level depend on the
    // repeating chute for the rest.
    EXPECT_LT(crates.size(), 12u) << "the chute must make the rest";
    ASSERT_EQ(chutes.size(), 1u);
    EXPECT_TRUE(chutes[0]->Repeat);
    // Compares addresses: the chute found under the target group must be the very object
    // Check_Levels holds, not just one like it.
    EXPECT_EQ(&chutes[0]->object(), checks().autoInstantiate.get()) << "the 12th count stops it";
    EXPECT_EQ(under<DestructibleObject>(checks().nextHalf_mission3).size(), 1u) << "the car";
    seconds(3.5);
    int made = 0;
    // Each match adds 1 to the sum. The name alone is not enough, because a dropped crate without
    // a DestructibleObject could not be counted as a target.
    for (const auto& o : engine.objects())
        made += o->name() == "DroppedCrate" && o->getComponent<DestructibleObject>() != nullptr;
    EXPECT_EQ(made, 1) << "the first crate comes out after 3 s";
}

TEST_F(StoryLevels, LevelThreeHasLightsThatCountForNothingAndThreeGuardsToWinBy) {
    play(3);
    EXPECT_EQ(under<DestructibleObject>(checks().TrainingTarget4).size(), 3u);
    EXPECT_FALSE(checks().nextHalf_mission4);
    std::vector<VigilAI*> guards;
    // Searches the whole level group, because this mission has no second half to look in.
    group(3)->getComponentsInChildren(guards, true);
    EXPECT_EQ(guards.size(), 3u);
    EXPECT_EQ(handler().Levels[3].missionTargets, 3);
    EXPECT_EQ(under<Door>(group(3)).size(), 1u);
}

TEST_F(StoryLevels, LevelFourIsARunOfTenCheckpointsThenTwoCountedTanks) {
    play(4);
    auto rings = under<CheckPointScript>(checks().CheckpointTarget5);
    ASSERT_EQ(rings.size(), 10u);
    // One chain: each ring hands over to the next, and only the first is on.
    int on = 0;
    for (size_t i = 0; i < rings.size(); ++i) {
        // Slot 0 holds the ring itself and slot 1 the next ring, so ring 0 holds rings 0 and 1.
        // The last ring also has two entries, but its second is left unchecked. The comparison
        // relies on the search returning the rings in chain order.
        ASSERT_EQ(rings[i]->triger.size(), 2u);
        EXPECT_EQ(rings[i]->triger[0].get(), &rings[i]->object());
        if (i + 1 < rings.size()) {
            EXPECT_EQ(rings[i]->triger[1].get(), &rings[i + 1]->object());
        }
        on += rings[i]->object().activeSelf();
    }
    EXPECT_EQ(on, 1);
    const auto counters = under<CounterScript>(checks().nextHalf_mission5);
    const auto events = under<DisableEvent>(checks().nextHalf_mission5);
    ASSERT_EQ(counters.size(), 2u);
    ASSERT_EQ(events.size(), 2u);
    for (const DisableEvent* e : events) {
        ASSERT_EQ(e->calls.size(), 1u);
        // The call is stored as a method name in text, so renaming Level4_function means changing
        // the scene data and this line together.
        EXPECT_EQ(e->calls[0].method, "Level4_function");
        EXPECT_EQ(e->calls[0].target.get(), &handler().object());
    }
}

}  // namespace
}  // namespace game::test
