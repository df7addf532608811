// The wave timeline on bare enemies: the first wave's 5 s pause and 3 s spawn steps, the spawn
// timer carried over the pause, the last wave again at a higher difficulty, the starting wave,
// the ring that moves the oldest enemy, rebuilds after a destroyed front and brings a corpse
// back alive, the 20-second stall rule, the spawn points drawn from, and bad set-ups.
#include <algorithm>

#include "tests/game/waves/wave_fixture.h"

namespace game::test {
namespace {

using grit::test::kDt;

// Plays short waves step by step against a real manager and compares what it spawns, and when,
// with a timeline worked out by hand. The tests poll through until, which checks its condition
// before each frame, so measured times are only good to a frame or two. Two things shared by the
// scene carry the results: the game manager's list of live enemies, which spawns fill and kills
// empty, and the manager's rings of reusable objects. Tests that loop over cases destroy the
// manager and kill the rest before the next case, because the engine and that list live on.
TEST_F(WaveScene, TheFirstWaveStartsAfterItsPauseAndSpawnsAStepEveryThreeSeconds) {
    S_WaveManager& m = manager({wave({{'A', 3}, {'B', 2}})}, {pool('A', 3), pool('B', 2)});
    ASSERT_TRUE(until([&] { return m.shouldSpawn(); }));
    const double start = now();
    EXPECT_NEAR(start, 5, 2 * kDt);
    EXPECT_EQ(m.waveNumber(), 1);
    // Three of A and two of B.
    EXPECT_EQ(m.totalToSpawnForWave(), 5);

    struct Step {
        double at;
        std::string who;
    };
    std::vector<Step> steps;
    size_t seen = 0;
    while (now() - start < 20) {
        frame();
        if (gm->EnemiesAlive.size() != seen) {
            // Enemy names are one letter long, so a position in the listed string is also an index
            // into the list, and cutting off the first `seen` letters leaves the newcomers.
            steps.push_back({now() - start, listed().substr(seen)});
            seen = gm->EnemiesAlive.size();
        }
    }
    // Each step spawns one of every kind that still has some left: A and B twice, then the third A
    // alone.
    const std::vector<Step> expected = {{3, "AB"}, {6, "AB"}, {9, "A"}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i].at, expected[i].at, 1.5 * kDt) << i;
        EXPECT_EQ(steps[i].who, expected[i].who) << i;
    }
    EXPECT_TRUE(m.shouldSpawn()) << "the wave waits for its enemies";
    killAll();
    // The kill happens between frames, so the manager gets two of them to notice the empty list
    // and close the wave.
    frame();
    frame();
    EXPECT_FALSE(m.shouldSpawn()) << "nobody left: the pause before the next wave";
}

TEST_F(WaveScene, TheSpawnTimerRunsOnlyDuringWavesAndIsCarriedOverThePause) {
    // The first wave's enemy lives `life` seconds; the second wave's first spawn comes when the
    // timer, stopped over the pause, reaches 3 s.
    struct Case {
        double life;
        double firstSpawn;  // seconds into the second wave
    };
    // The timer starts again at the first wave's spawn. After a life of 4 s it is already past 3
    // s, so wave two spawns in its first frame; after 1 s there are 2 s left to wait.
    for (Case c : {Case{4, kDt}, Case{1, 2}}) {
        SCOPED_TRACE(c.life);
        S_WaveManager& m = manager({wave({{'A', 1}}), wave({{'A', 1}})}, {pool('A', 2)});
        ASSERT_TRUE(until([&] { return !gm->EnemiesAlive.empty(); }));
        seconds(c.life);
        killAll();
        ASSERT_TRUE(until([&] { return m.waveNumber() == 2 && m.shouldSpawn(); }));
        const double start = now();
        ASSERT_TRUE(until([&] { return !gm->EnemiesAlive.empty(); }));
        EXPECT_NEAR(now() - start, c.firstSpawn, 1.5 * kDt);
        // The manager is destroyed before its enemies are killed, so that it cannot answer the
        // empty list with another wave in the frame below.
        engine.destroy(m.object());
        killAll();
        frame();
    }
}

TEST_F(WaveScene, PastTheDesignedWavesTheLastOneComesAgainWithTheDifficultyOneHigher) {
    S_WaveManager& m = manager({wave({{'A', 1}}), wave({{'B', 1}}), wave({{'C', 1}})},
                               {pool('A', 2), pool('B', 2), pool('C', 4)});
    struct Seen {
        int difficulty;
        std::string enemies;
    };
    // Waves four and five play the third again at difficulty 2 and 3, which turns its single C
    // into two and then three.
    const std::vector<Seen> expected = {{1, "A"}, {1, "B"}, {1, "C"}, {2, "CC"}, {3, "CCC"}};
    for (size_t w = 0; w < expected.size(); ++w) {
        SCOPED_TRACE(w + 1);
        ASSERT_TRUE(until([&] { return m.shouldSpawn() && m.waveNumber() == int(w) + 1; }));
        EXPECT_EQ(m.difficulty(), expected[w].difficulty);
        EXPECT_EQ(m.totalToSpawnForWave(), int(expected[w].enemies.size()));
        std::string names;
        // Names are collected and the enemies killed in the same poll, so nobody is read twice.
        // The count is tested last, which lets the final enemy's name in before the loop ends.
        ASSERT_TRUE(until([&] {
            for (const auto& e : gm->EnemiesAlive)
                if (e) names += e->name();
            killAll();
            return m.spawnedThisWave() == m.totalToSpawnForWave();
        }));
        EXPECT_EQ(names, expected[w].enemies);
        ASSERT_TRUE(until([&] { return !m.shouldSpawn(); }));
    }
}

TEST_F(WaveScene, TheStartingWavePicksTheFirstWavePlayed) {
    struct Case {
        int startingWave;
        int number;
        const char* first;
    };
    // Wave numbers count from 1, and 0 or a negative start also means the first wave.
    for (Case c : {Case{0, 1, "A"}, Case{-2, 1, "A"}, Case{1, 1, "A"}, Case{3, 3, "C"}}) {
        SCOPED_TRACE(c.startingWave);
        S_WaveManager& m = manager({wave({{'A', 1}}), wave({{'B', 1}}), wave({{'C', 1}})},
                                   {pool('A', 1), pool('B', 1), pool('C', 1)});
        // This has to be set before the manager's first frame, which comes inside until.
        m.startingWave = c.startingWave;
        ASSERT_TRUE(until([&] { return !gm->EnemiesAlive.empty(); }));
        EXPECT_EQ(m.waveNumber(), c.number);
        EXPECT_EQ(listed(), c.first);
        engine.destroy(m.object());
        killAll();
        frame();
    }
}

TEST_F(WaveScene, TheRingMovesTheOldestLiveEnemyToTheNewSpawnAndListsItOnce) {
    // Three spawns from a ring of two: the third finds no unused object and takes the front one,
    // the first enemy, while it is still alive.
    S_WaveManager& m = manager({wave({{'A', 3}})}, {pool('A', 2)});
    ASSERT_TRUE(until([&] { return gm->EnemiesAlive.size() == 1; }));
    grit::Ref<grit::SceneObject> oldest = gm->EnemiesAlive.front();
    ASSERT_TRUE(until([&] { return m.spawnedThisWave() == 3; }));
    EXPECT_EQ(gm->EnemiesAlive.size(), 2u) << "two objects, the first one spawned twice";
    EXPECT_EQ(oldest->position(), m.spawnPosition());
    // An object goes to the back of the ring when it is spawned, so the one used last is found
    // there.
    EXPECT_EQ(m.poolDictionary.at("A").back().get(), oldest.get());
}

TEST_F(WaveScene, ADestroyedFrontRebuildsThePoolAndTheOthersStayInTheScene) {
    S_WaveManager& m = manager({wave({{'A', 3}})}, {pool('A', 2)});
    m.spawnTime = 12;  // the first enemy is gone (10 s after its death) before its next turn
    // A destroyed object can still be in the engine's list while its removal is pending, so those
    // are left out of the count.
    auto countA = [&] {
        return std::count_if(engine.objects().begin(), engine.objects().end(), [](const auto& o) {
            return o->name() == "A" && !o->destroyPending();
        });
    };
    ASSERT_TRUE(until([&] { return m.spawnedThisWave() == 1; }));
    grit::Ref<grit::SceneObject> first = gm->EnemiesAlive.front();
    kill(*first);
    ASSERT_TRUE(until([&] { return m.spawnedThisWave() == 2; }));
    // The first enemy left the list when it died, so the front is now the second.
    grit::Ref<grit::SceneObject> second = gm->EnemiesAlive.front();
    EXPECT_FALSE(first) << "destroyed 10 s after its death";
    EXPECT_EQ(countA(), 1);
    // The ring now has the destroyed first enemy in front and the living second behind it. Taking
    // the front finds nothing there, and the pool is built anew with two objects.
    ASSERT_TRUE(until([&] { return m.spawnedThisWave() == 3; }));
    EXPECT_EQ(countA(), 3) << "the second, out of the ring, and two new ones";
    const auto& ring = m.poolDictionary.at("A");
    ASSERT_EQ(ring.size(), 2u);
    // The survivor must be in neither place of the new ring, or a later spawn would move it as
    // well.
    EXPECT_NE(ring.front().get(), second.get());
    EXPECT_NE(ring.back().get(), second.get());
    EXPECT_TRUE(second && second->activeSelf());
}

TEST_F(WaveScene, ACorpseTakenFromTheRingComesBackAlive) {
    // With a ring of one, the second spawn has to take the same object. It comes about 3 s after
    // the first, well before the corpse would be removed at 10 s.
    S_WaveManager& m = manager({wave({{'A', 2}})}, {pool('A', 1)});
    ASSERT_TRUE(until([&] { return m.spawnedThisWave() == 1; }));
    grit::SceneObject* only = gm->EnemiesAlive.front().get();
    auto* agent = only->getComponent<grit::MeleeAgent>();
    kill(*only);
    ASSERT_TRUE(agent->isDead());
    ASSERT_TRUE(until([&] { return m.spawnedThisWave() == 2; }));
    EXPECT_FALSE(agent->isDead());
    EXPECT_EQ(agent->currentHealth, agent->maxHealth);
    EXPECT_EQ(listed(), "A") << "listed as alive, and it is";
    // 11 s outlasts the 10 s removal delay, so a removal still pending from the first death would
    // have struck by now.
    seconds(11);
    EXPECT_TRUE(only->activeSelf()) << "the first death's removal ended with it";
}

TEST_F(WaveScene, AWaveWhoseLiveCountStandsStillForTwentySecondsIsOver) {
    S_WaveManager& m = manager({wave({{'A', 1}}), wave({{'A', 1}})}, {pool('A', 2)});
    ASSERT_TRUE(until([&] { return !gm->EnemiesAlive.empty(); }));
    const double spawned = now();
    ASSERT_TRUE(until([&] { return !m.shouldSpawn(); }));
    // The 20 s run from the last change of the live count, which here is the spawn itself.
    EXPECT_NEAR(now() - spawned, 20, 3 * kDt);
    EXPECT_EQ(gm->EnemiesAlive.size(), 1u) << "the survivor is still there";
    // The next wave comes although the survivor was never killed.
    ASSERT_TRUE(until([&] { return m.shouldSpawn(); }));
    EXPECT_EQ(m.waveNumber(), 2);
}

TEST_F(WaveScene, EnemiesComeAtTheFirstFourSpawnPointsAtMostAndWithNoneTheSpawnIsSkipped) {
    grit::SceneObject& extra = engine.createObject("Spawn4");
    extra.setPosition({100, 0, 100});
    struct Case {
        size_t points;
        size_t allowed;  // points an enemy may come at
    };
    for (Case c : {Case{2, 2}, Case{5, 4}, Case{0, 0}}) {
        SCOPED_TRACE(c.points);
        log.clear();
        // The scene's four points and the extra one, cut to the case's number. With all five in
        // the list, an enemy at (100, 0, 100) would show that the fifth was drawn.
        std::vector<grit::Ref<grit::SceneObject>> list = points;
        list.emplace_back(&extra);
        list.resize(c.points);
        // The pool is as large as the wave, so no object is used twice and all twelve stay where
        // they were spawned until the check.
        S_WaveManager& m = manager({wave({{'A', 12}})}, {pool('A', 12)});
        m.enemySpawnPoints = list;
        // The 5 s pause and twelve spawn steps of 3 s make 41 s; the 0.1 s on top covers frame
        // rounding.
        seconds(5 + 3 * 12 + 0.1);
        for (const auto& e : gm->EnemiesAlive) {
            // Only the allowed front part of the list is searched, so ending at its limit means
            // the enemy stands somewhere it should not.
            const auto at =
                std::find_if(list.begin(), list.begin() + long(c.allowed),
                             [&](const auto& p) { return p->position() == e->position(); });
            EXPECT_NE(at, list.begin() + long(c.allowed)) << "at " << e->position().x;
        }
        EXPECT_EQ(m.spawnedThisWave(), c.allowed ? 12 : 0);
        // Spawns keep coming due every 3 s without a point, yet the message is logged just once.
        EXPECT_EQ(log.count("no spawn point"), c.allowed ? 0 : 1);
        engine.destroy(m.object());
        killAll();
        frame();
    }
}

TEST_F(WaveScene, BadSetUpsAreReportedAndTheRestStillRuns) {
    struct Case {
        const char* what;
        std::vector<Wave> waves;
        std::vector<EnemiesPool> pools;
        const char* logged;
        grit::LogLevel level;
        const char* spawns;  // listed after the first wave's spawns
    };
    const Case cases[] = {
        {"a tag twice",
         {wave({{'A', 1}, {'B', 1}})},
         {pool('A', 1), pool('A', 3), pool('B', 1)},
         "'A' is used twice",
         grit::LogLevel::Error,
         "AB"},
        {"a pool of size 0",
         {wave({{'A', 1}, {'B', 1}})},
         {pool('A', 0), pool('B', 1)},
         "'A' has size 0",
         grit::LogLevel::Warning,
         "B"},
        {"no pool for an enemy",
         {wave({{'C', 1}, {'B', 1}})},
         {pool('B', 1)},
         "matches no pool",
         grit::LogLevel::Warning,
         "B"},
        {"no waves", {}, {pool('A', 1)}, "has no waves", grit::LogLevel::Warning, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is shared by all cases, and the counts below must see this case's messages only.
        log.clear();
        S_WaveManager& m = manager(c.waves, c.pools);
        // The pause and two spawn steps: each kind appears once per wave, so the first step brings
        // them all and the second would show one too many.
        seconds(5 + 3 * 2 + 0.1);
        EXPECT_EQ(log.count(c.logged), 1);
        EXPECT_TRUE(log.contains(c.level, c.logged));
        EXPECT_EQ(listed(), c.spawns);
        // A pool of size 0 gets no ring and one case has no A pool, so the size is checked only
        // where the key exists. For the doubled tag, 1 is the first pool's size and 3 would be the
        // second's.
        if (m.poolDictionary.contains("A")) {
            EXPECT_EQ(m.poolDictionary.at("A").size(), 1u) << "the first pool of the tag counts";
        }
        EXPECT_EQ(m.shouldSpawn(), !c.waves.empty()) << "a wave with a missing kind never ends";
        engine.destroy(m.object());
        killAll();
        frame();
    }
}

}  // namespace
}  // namespace game::test
