// The scene utilities: the reload a few seconds after the player's death (once), the Escape and
// P shortcuts only when asked, the volume that loads another scene (and a name that is none),
// the timed maker of copies at 2, 3, 4 s, and the editor aid that removes itself.
#include <gtest/gtest.h>

#include "game/combat/auto_instantiate.h"
#include "game/combat/scene_controller.h"
#include "game/combat/simple_level_transition.h"
#include "game/combat/weapon_creator_settings_visualizer.h"
#include "game/player/third_person_controller.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using grit::input::Key;

// The tests start a level through the shared fixture and add what they need to it, then step time
// or frames and compare load counts, the active scene, the log or the objects left. SetUp only
// stores the extra hook. The hook reads resetOnDeath and keys when it runs, so a test sets them
// before the play call they are meant for.
class SceneUtilities : public LevelScene {
  protected:
    void SetUp() override {
        LevelScene::SetUp();
        extra = [this](grit::Engine& e) {
            make(e, "Player").addComponent<ThirdPersonController>();
            SceneController& c = make(e, "SceneController").addComponent<SceneController>();
            c.ResetLevelWhenPlayerDie = resetOnDeath;
            c.ExitGameWhenPressEsc = keys;
            c.ResetLevelWhenPressP = keys;
        };
    }
    // Looked up anew on each call because a reload replaces the player, so a kept reference would
    // dangle. There must be a player in the scene, as the result is dereferenced unchecked.
    ThirdPersonController& player() { return *engine.findFirst<ThirdPersonController>(); }
    // Objects already marked for destruction can still be in the engine's list, so they are left
    // out.
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& o : engine.objects())
            n += o->name() == name && !o->destroyPending();
        return n;
    }
    bool resetOnDeath = true;
    bool keys = false;
};

TEST_F(SceneUtilities, TheSceneReloadsOnceSecondsToResetAfterThePlayerDied) {
    play(1);
    // Starting the level loads a scene too, so the checks compare against this count and not
    // against zero.
    const int loads = engine.loadCount();
    run(1);
    player().IsDead = true;
    // The level has run 4.95 s by the end of this step but the player has been dead for only 3.95
    // s, so the delay must count from the death. The next 0.1 s passes the 4 s mark.
    run(3.95);
    EXPECT_EQ(engine.loadCount(), loads);
    run(0.1);
    EXPECT_EQ(engine.loadCount(), loads + 1);
    EXPECT_FALSE(player().IsDead) << "a fresh player in the reloaded scene";
    // Longer than a second delay of 4 s, so a repeated reload would show up in the count.
    run(6);
    EXPECT_EQ(engine.loadCount(), loads + 1) << "one death, one reload";
    EXPECT_EQ(log.count("Reloading scene \"GamePlay\""), 1);
}

TEST_F(SceneUtilities, DeathEscapeAndPDoNothingUnlessAsked) {
    resetOnDeath = false;
    play(1);
    const int loads = engine.loadCount();
    player().IsDead = true;
    press(Key::Escape);
    press(Key::P);
    run(6);
    EXPECT_EQ(engine.loadCount(), loads);
    EXPECT_FALSE(engine.quitRequested());

    // Takes effect with the play call below, when the hook builds a new controller. resetOnDeath
    // stays false, so the two further loads are that play call and the P key.
    keys = true;
    play(1);
    press(Key::P);
    frames(1);
    EXPECT_EQ(engine.loadCount(), loads + 2) << "P reloads";
    press(Key::Escape);
    frames(1);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SceneUtilities, ATransitionVolumeLoadsItsSceneAndABadNameLeavesTheSceneAlone) {
    // The good name goes first, so no error about NoSuchScene can be in the log yet when its
    // absence is checked.
    for (const char* name : {"MainMenu", "NoSuchScene"}) {
        SCOPED_TRACE(name);
        play(1);
        grit::BoxCollider& box = volume("Exit");
        auto& exit = box.object().addComponent<SimpleLevelTransition>();
        grit::FieldContext ctx;
        ASSERT_TRUE(exit.type().field("DesiredLevelName")->decode(exit, name, ctx));
        // The untagged entrant goes in first and must change nothing, so the later scene change
        // can only come from the one tagged Player.
        auto stranger = entrant("Dog", "Untagged");
        auto walker = entrant("Walker", "Player");
        frames(1);
        enter(box, stranger);
        frames(1);
        EXPECT_EQ(engine.activeSceneName(), "GamePlay");
        enter(box, walker);
        frames(1);
        const bool real = std::string(name) == "MainMenu";
        EXPECT_EQ(engine.activeSceneName(), real ? "MainMenu" : "GamePlay");
        EXPECT_EQ(log.contains(grit::LogLevel::Error, "NoSuchScene"), !real);
    }
}

TEST_F(SceneUtilities, AutoInstantiateMakesCopiesAtTwoThreeFourSeconds) {
    content->addText(
        "templates/test/drop.json",
        R"({"format": "gritline-template", "version": 1, "object": {"name": "Drop"}})");
    struct Case {
        bool repeat;
        int at1_9, at2_1, at3_1, at4_1, at6_1;
    };
    for (Case c : {Case{true, 0, 1, 2, 3, 5}, Case{false, 0, 1, 1, 1, 1}}) {
        SCOPED_TRACE(c.repeat);
        play(1);
        SceneObject& maker = make(engine, "Maker");
        maker.setPosition({3, 0, 4});
        auto& a = maker.addComponent<AutoInstantiate>();
        a.Template = "templates/test/drop.json";
        a.Repeat = c.repeat;
        EXPECT_EQ((a.TimeToSpawn), 2);
        EXPECT_EQ((a.RepeatingTime), 1);
        const int expected[] = {c.at1_9, c.at2_1, c.at3_1, c.at4_1, c.at6_1};
        const double at[] = {1.9, 2.1, 3.1, 4.1, 6.1};
        double now = 0;
        for (int i = 0; i < 5; ++i) {
            // run takes a duration, not a point in time, so the steps are 1.9, 0.2, 1, 1 and 2 s.
            // With Repeat the copies come at 2, 3, 4, 5 and 6 s, which makes five by 6.1 s.
            run(at[i] - now);
            now = at[i];
            EXPECT_EQ(count("Drop"), expected[i]) << "at " << at[i] << " s";
        }
        EXPECT_EQ(engine.findByName("Drop")->position(), (grit::Vec3{3, 0, 4}));
    }
}

TEST_F(SceneUtilities, TheWeaponPoseAidRemovesItselfInTheRunningGame) {
    play(1);
    SceneObject& gun = make(engine, "Gun");
    gun.addComponent<WeaponCreatorSettingsVisualizer>();
    // A second component on the same object shows that the aid removes itself alone, not its
    // neighbours or the object.
    gun.addComponent<CommentTool>().Comment = "muzzle at the front";
    frames(1);
    EXPECT_EQ(gun.getComponent<WeaponCreatorSettingsVisualizer>(), nullptr);
    EXPECT_NE(gun.getComponent<CommentTool>(), nullptr);
}

}  // namespace
}  // namespace game::test
