#pragma once
// A bare wave scene: a live-enemy list, four spawn points 10 m apart and a wave manager over
// small enemy templates "A", "B" and "C" (a melee agent with its damage receiver, no body), so
// the wave timeline can be stepped and its enemies killed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/kv_store.h"
#include "engine/services/melee_agent.h"
#include "game/combat/damageable_ai.h"
#include "game/flow/game_manager.h"
#include "game/registry.h"
#include "game/waves/s_wave_manager.h"
#include "tests/support/manual_clock.h"

namespace game::test {

inline std::string waveEnemyTemplate(const std::string& name) {
    return R"({"format": "gritline-template", "version": 1, "object": {"name": ")" + name +
           R"(", "id": "self", "tag": "Enemy", "components": [
      {"type": "MeleeAgent", "fields": {"maxHealth": 10, "currentHealth": 10,
        "onDeath": [{"method": "Died"}]}},
      {"type": "DamageableAI", "fields": {"aiSystem": {"ref": "#self"}}}]}})";
}

inline std::string enemyPath(char kind) {
    return std::string("templates/test/") + kind + ".json";
}

class WaveScene : public ::testing::Test {
  protected:
    using Wave = S_WaveManager::Wave;

    void SetUp() override {
        registerGameTypes(engine.types());
        engine.provide<grit::KeyValueStore>(std::make_shared<grit::KeyValueStore>());
        content = &grit::installContent(engine);
        for (char k : {'A', 'B', 'C'})
            content->addText(enemyPath(k), waveEnemyTemplate(std::string(1, k)));
        gm = &engine.createObject("GameManager").addComponent<GameManager>();
        for (int i = 0; i < 4; ++i) {
            grit::SceneObject& p = engine.createObject("Spawn" + std::to_string(i));
            p.setPosition({10.0f * static_cast<float>(i), 0, 20});
            points.emplace_back(&p);
        }
    }

    /// A wave of entries given as (kind, count).
    static Wave wave(std::vector<std::pair<char, int>> entries) {
        Wave w;
        for (auto [kind, count] : entries)
            w.entries.push_back({enemyPath(kind), count, 0});
        return w;
    }
    static EnemiesPool pool(char kind, int size) {
        return {std::string(1, kind), enemyPath(kind), size};
    }

    /// The manager, set up before its first frame (it starts in the next step).
    S_WaveManager& manager(std::vector<Wave> waves, std::vector<EnemiesPool> pools) {
        grit::SceneObject& o = engine.createObject("WaveManager");
        S_WaveManager& m = o.addComponent<S_WaveManager>();
        m.waves = std::move(waves);
        m.pools = std::move(pools);
        m.enemySpawnPoints = points;
        return m;
    }

    void frame() { engine.step(grit::test::kDt); }
    void seconds(double s) { grit::test::stepSeconds(engine, s); }
    /// Steps until `done` holds or `limit` seconds have passed; false on the limit.
    template <class F>
    bool until(F done, double limit = 120) {
        for (double t = 0; t < limit; t += grit::test::kDt) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    double now() const { return engine.time().time; }

    static void kill(grit::SceneObject& enemy) {
        enemy.getComponent<DamageableAI>()->TakeGenericDamage(1000);
    }
    void killAll() {
        std::vector<grit::Ref<grit::SceneObject>> alive = gm->EnemiesAlive;
        for (auto& e : alive)
            if (e) kill(*e);
    }
    /// Names of the listed live enemies, in list order ("AAB").
    std::string listed() const {
        std::string s;
        for (const auto& e : gm->EnemiesAlive)
            if (e) s += e->name();
        return s;
    }

    grit::Engine engine;
    grit::ContentLibrary* content = nullptr;
    GameManager* gm = nullptr;
    std::vector<grit::Ref<grit::SceneObject>> points;
    grit::LogCapture log;
};

}  // namespace game::test
