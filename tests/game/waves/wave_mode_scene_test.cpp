// The shipped wave mode, played from the menu: the wave button opens the arena instead of a
// story level, the waves and their pools are the ones designed, the HUD tells the wave and the
// live count, a wave enemy dies and comes back from its pool whole, and the player's death ends
// the run with its panel, its best wave kept and shown in the menu.
#include <algorithm>
#include <map>

#include "engine/assets/content_library.h"

#include "engine/anim/animator.h"
#include "engine/assets/object_pools.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/services/melee_agent.h"
#include "engine/ui/text.h"
#include "game/combat/bullet.h"
#include "game/combat/damageable_ai.h"
#include "game/common/widgets.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/ui_manager.h"
#include "game/hud/text_animation.h"
#include "game/player/third_person_controller.h"
#include "game/waves/best_wave.h"
#include "game/waves/helicopter_event.h"
#include "game/waves/s_pickup_manager.h"
#include "game/waves/s_wave_manager.h"
#include "game/waves/wave_event.h"
#include "game/waves/wave_run_over.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::SceneObject;

// Each test starts in the loaded main menu with one frame run and goes on from there by taps and
// waits. The helpers look their objects up afresh at each call, so they answer for the scene
// loaded at that moment; a reference taken before a scene change must not be used after it.
class WaveModeTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        load("MainMenu");
        frames(1);
    }
    /// From the menu's wave button to the arena's first frames.
    void startWaves() {
        tap("MenuCanvas/MainPanel/WaveButton");
        seconds(3.1);
        // A fatal assertion leaves just the function it stands in: after a failure here the test
        // body still runs on, without the two extra frames.
        ASSERT_EQ(engine.activeSceneName(), "OperationMode");
        frames(2);
    }
    S_WaveManager& waves() { return *need("WaveMode/WaveManager").getComponent<S_WaveManager>(); }
    std::string text(const std::string& path) { return widgets::text(&need(path)); }
    ThirdPersonController& player() { return *engine.findFirst<ThirdPersonController>(); }
};

TEST_F(WaveModeTest, TheWaveButtonOpensTheArenaInsteadOfAStoryLevel) {
    // A story level is left selected on purpose, so the loop over Levels below proves that the
    // wave button overrides the selection.
    GameManager::Instance->Level_Selected = 17;  // a story level of the same scene
    startWaves();
    EXPECT_TRUE(need("WaveMode").activeInHierarchy());
    EXPECT_TRUE(need("WaveMode/Arena").activeInHierarchy());
    // An entry may have no Level object, hence the null test first. The message is evaluated on
    // failure alone, and a failure implies a Level, so path() has an object to work on.
    for (const LevelInfo& level : GamePlayHandler::Instance->Levels)
        EXPECT_FALSE(level.Level && level.Level->activeSelf()) << level.Level->path();
    EXPECT_LT((player().object().position() - need("WaveMode/PlayerStart").position()).length(),
              0.05f);

    // The timing the other tests build on: wave 1 is running 5 s after the arena opens, and its
    // first enemy is out 3.1 s later.
    seconds(5);
    S_WaveManager& m = waves();
    ASSERT_TRUE(m.shouldSpawn());
    EXPECT_EQ(text("WaveMode/WaveCanvas/WaveLabel"), "WAVE 1");
    EXPECT_EQ(text("WaveMode/WaveCanvas/Banner"), "WAVE 1");
    EXPECT_TRUE(need("WaveMode/WaveCanvas/Banner").getComponent<TextAnimation>()->playing());
    // The best wave is stored while wave 1 is still running, so it counts waves reached, not waves
    // cleared.
    EXPECT_EQ(BestWave::get(engine), 1);
    seconds(3.1);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(GameManager::Instance->EnemiesAlive.size(), 1u);
    SceneObject& first = *GameManager::Instance->EnemiesAlive.front();
    EXPECT_EQ(first.name(), "WaveWalker");
    EXPECT_EQ(text("WaveMode/WaveCanvas/AliveLabel"), "ENEMIES 1");
    const float away = (first.position() - player().object().position()).length();
    seconds(2);
    // The gap must shrink by more than 3 units in 2 s: an enemy 20 units away has to be nearer
    // than 17, which idle swaying would not achieve.
    EXPECT_LT((first.position() - player().object().position()).length(), away - 3)
        << "it comes for the player";
}

TEST_F(WaveModeTest, AStoryRunOfTheSameSceneHasNoWaves) {
    GameManager::Instance->Level_Selected = 16;
    tap("MenuCanvas/MainPanel/StoryButton");
    seconds(3.1);
    ASSERT_EQ(engine.activeSceneName(), "OperationMode");
    // Long enough to mean something: in a wave run the first enemy is out after about 8.1 s, so an
    // empty list at 12 s shows that no waves run.
    seconds(12);
    EXPECT_FALSE(need("WaveMode").activeSelf());
    EXPECT_TRUE(need("Levels/Level_16").activeSelf());
    EXPECT_TRUE(GameManager::Instance->EnemiesAlive.empty());
    EXPECT_FALSE(log.contains("Wave 1 starts"));
}

TEST_F(WaveModeTest, TheDesignedWavesHavePoolsSpawnPointsOnTheGroundAndTheHelicopter) {
    startWaves();
    S_WaveManager& m = waves();
    EXPECT_GE(m.waves.size(), 5u);
    ASSERT_GE(m.enemySpawnPoints.size(), 4u);
    auto* nav = engine.system<grit::NavWorld>();
    ASSERT_TRUE(nav && nav->mesh());
    for (const auto& p : m.enemySpawnPoints)
        EXPECT_TRUE(nav->mesh()->samplePosition(p->position(), 0.3f).found) << p->path();
    // Every designed entry has its pool, big enough for the entry at the first difficulty.
    auto* lib = engine.service<grit::ContentLibrary>();
    // Largest count that a single entry asks for, by enemy name. It is a maximum and not a sum:
    // entries of 4 and 6 of one enemy give 6, so a pool is checked against its biggest entry, not
    // against a whole wave.
    std::map<std::string, int> most;
    for (const S_WaveManager::Wave& w : m.waves)
        for (const auto& e : w.entries) {
            std::string error;
            const grit::SceneDesc* desc = lib->templateDesc(e.enemy, error);
            ASSERT_TRUE(desc) << error;
            // The name of the template's first root object is the key that must equal a pool's
            // tag; renaming either one alone breaks the match.
            const std::string& tag = desc->roots.front().name;
            most[tag] = std::max(most[tag], e.count);
        }
    // Has to come before the pool loop, where most[p.tag] adds a zero entry for a pool that no
    // wave uses and would raise this count.
    EXPECT_GE(most.size(), 3u) << "three kinds of enemy";
    for (const EnemiesPool& p : m.pools) {
        // Fatal, because at() on the next line throws for a missing tag.
        ASSERT_TRUE(m.poolDictionary.contains(p.tag)) << p.tag;
        EXPECT_EQ(m.poolDictionary.at(p.tag).size(), size_t(p.size));
        EXPECT_GE(p.size, most[p.tag]) << p.tag;
    }
    for (const auto& [tag, count] : most)
        EXPECT_TRUE(m.poolDictionary.contains(tag)) << tag;
    EXPECT_FALSE(log.contains("matches no pool"));

    auto* event = need("WaveMode/WaveManager").getComponent<WaveEvent>();
    ASSERT_TRUE(event);
    EXPECT_LE(event->wave, int(m.waves.size()));
    ASSERT_EQ(event->onWaveStart.size(), 1u);
    // The event holds its call as a target object and a method name in text, so a renamed method
    // has to be renamed in the scene data too.
    EXPECT_EQ(event->onWaveStart[0].method, "ActiveEvent");
    auto* heli = event->onWaveStart[0].target->getComponent<HelicopterEvent>();
    ASSERT_TRUE(heli);
    ASSERT_EQ(heli->enemies.size(), 4u);
    for (const auto& e : heli->enemies) {
        EXPECT_FALSE(e->activeSelf());
        EXPECT_TRUE(e->getComponent<grit::MeleeAgent>()) << e->path();
    }
}

TEST_F(WaveModeTest, AWaveEnemyDiesDropsItsChanceAndComesBackFromItsPoolWhole) {
    startWaves();
    seconds(5 + 3.1);
    ASSERT_FALSE(GameManager::Instance->EnemiesAlive.empty());
    // A copy of the reference, not a reference into the list: the list drops this enemy at its
    // death, while the test follows it until it is used again.
    grit::Ref<SceneObject> enemy = GameManager::Instance->EnemiesAlive.front();
    auto* agent = enemy->getComponent<grit::MeleeAgent>();
    auto* damage = enemy->getComponent<DamageableAI>();
    ASSERT_TRUE(agent && damage && enemy->getComponent<S_PickupManager>());
    EXPECT_EQ(damage->aiSystem.get(), agent);
    // A rifle round from beside it meets its body.
    const grit::Vec3 chest = enemy->position() + grit::Vec3{0, 1.2f, 0};
    // The shot starts 4 units to the side and 0.3 above the chest, so it flies slightly downwards.
    // The enemy keeps moving meanwhile, which is why the distance is short and six frames must do.
    const grit::Vec3 from = chest + grit::Vec3{4, 0.3f, 0};
    grit::SceneObject* shot =
        grit::spawnPooled(engine, "templates/combat/bullet_rifle.json", from,
                          grit::Quat::lookRotation((chest - from).normalized()));
    ASSERT_TRUE(shot);
    shot->getComponent<Bullet>()->FinalPoint = chest;
    const int before = agent->currentHealth;
    frames(6);
    // The exact number also rules out a second hit within the six frames: from 100 health, 88
    // passes and 76 fails.
    EXPECT_EQ(agent->currentHealth, before - 12);
    EXPECT_TRUE(log.contains("Bullet hit OnCollisionMethodWaveWalker Hit for 12 damage"));
    // Damage equal to the health that is left, so the enemy dies at exactly zero.
    damage->TakeGenericDamage(agent->currentHealth);
    ASSERT_TRUE(agent->isDead());
    // No frame runs after the damage, so the enemy must leave the list within the damage call
    // itself.
    EXPECT_TRUE(std::none_of(GameManager::Instance->EnemiesAlive.begin(),
                             GameManager::Instance->EnemiesAlive.end(),
                             [&](const auto& e) { return e.get() == enemy.get(); }));
    seconds(10.2);
    // Fatal, because the agent pointer used below belongs to this object and is valid just as long
    // as the object exists.
    ASSERT_TRUE(enemy) << "kept for its pool";
    EXPECT_FALSE(enemy->activeSelf());

    // Nothing but the activation may be needed to restore the enemy; the test resets no health,
    // state or animation itself.
    enemy->setActive(true);  // as its pool brings it back
    frames(2);
    EXPECT_FALSE(agent->isDead());
    EXPECT_EQ(agent->currentHealth, agent->maxHealth);
    auto* anim = enemy->getComponentInChildren<grit::Animator>();
    ASSERT_TRUE(anim);
    EXPECT_NE(anim->currentState().name, "Death");
}

TEST_F(WaveModeTest, ThePlayersDeathEndsTheRunWithItsPanelAndTheMenuShowsTheBestWave) {
    startWaves();
    seconds(5.1);
    // Health is written directly, without a damage call, so the death has to be noticed from the
    // value alone.
    player().Health = 0;
    // Together with the next wait this brackets the delay: the panel is still hidden 0.5 s after
    // the death and up by 1.5 s.
    seconds(0.5);
    EXPECT_FALSE(need("WaveMode/WaveCanvas/RunOverPanel").activeSelf()) << "the death plays out";
    seconds(1);
    ASSERT_TRUE(need("WaveMode/WaveCanvas/RunOverPanel").activeInHierarchy());
    EXPECT_EQ(text("WaveMode/WaveCanvas/RunOverPanel/Card/Body"),
              "You reached wave 1.\nBest: wave 1.");
    EXPECT_FALSE(waves().enabled()) << "no wave starts behind the panel";
    EXPECT_TRUE(UIManager::anyPanelUp()) << "the mouse is free for the panel's buttons";
    std::vector<grit::MeleeAgent*> agents;
    engine.findAll(agents);
    for (grit::MeleeAgent* a : agents)
        EXPECT_TRUE(a->standingDown());

    tap("WaveMode/WaveCanvas/RunOverPanel/Card/Buttons/RestartButton");
    frames(2);
    ASSERT_EQ(engine.activeSceneName(), "OperationMode");
    EXPECT_TRUE(need("WaveMode").activeSelf()) << "the restart plays the waves again";
    EXPECT_TRUE(log.contains("wave mode"));

    // The restart took the first panel away, so the player has to die a second time before the
    // menu button can be tapped.
    seconds(5.1);
    player().Health = 0;
    seconds(1.5);
    tap("WaveMode/WaveCanvas/RunOverPanel/Card/Buttons/MenuButton");
    seconds(3.1);
    ASSERT_EQ(engine.activeSceneName(), "MainMenu");
    frames(2);
    EXPECT_EQ(text("MenuCanvas/MainPanel/WaveButton/BestWave"), "BEST WAVE 1");
}

}  // namespace
}  // namespace game::test
