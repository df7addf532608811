/*
 * Runs the wave mode through a coroutine and a per-frame check that hand over by shouldSpawn_.
 * StartNextWave waits out the pause, picks the wave, totals its enemies and raises the flag;
 * onFrame then spawns until the total is reached, and starts the next pause when no enemy is left
 * or their number has stalled. Enemies come from per-tag rings of inactive instances, so
 * buildPools has to run before the first wave. The list of living enemies belongs to GameManager:
 * Spawn adds to it and onFrame reads its size.
 */
#include "game/waves/s_wave_manager.h"

#include <algorithm>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_world.h"
#include "engine/services/melee_agent.h"
#include "game/common/widgets.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/hud/text_animation.h"
#include "game/waves/best_wave.h"

namespace game {

void S_WaveManager::reflect(grit::TypeBuilder<S_WaveManager>& t) {
    using T = S_WaveManager;
    t.field("bufferDistance", &T::bufferDistance)
        .field("timeBetweenWaves", &T::timeBetweenWaves)
        .field("spawnTime", &T::spawnTime)
        .field("startingWave", &T::startingWave)
        .field("startingDifficulty", &T::startingDifficulty)
        .field("number", &T::number)
        .field("numberEnemies", &T::numberEnemies)
        .field("enemySpawnPoints", &T::enemySpawnPoints)
        .field("enemiesAlive", &T::enemiesAlive)
        .field("spawnPoint", &T::spawnPoint)
        .field("levelData", &T::levelData)
        .field("playerPosition", &T::playerPosition)
        .field("waves", &T::waves)
        .field("pools", &T::pools)
        .method("playEnemyTextAnimation", &T::playEnemyTextAnimation);
}

void S_WaveManager::onCreated() {
    // The manager only runs in a wave run of its scene (the scene's handler switches the arena
    // on then), so it always opens its arena and brings the player there.
    if (grit::SceneObject* arena = levelData.get()) {
        arena->setActive(true);
        // The arena's cover joins the navmesh that was baked without it.
        if (auto* nav = engine().system<grit::NavWorld>()) nav->requestRebake();
    }
    const GamePlayHandler* handler = GamePlayHandler::Instance.get();
    grit::SceneObject* player = handler ? handler->player.get() : nullptr;
    const grit::SceneObject* start = playerPosition.get();
    if (player && start) {
        // The whole rig goes, so the camera stays behind the character.
        grit::SceneObject* rig = player->root();
        // Moving the root by the player's own distance puts the player, not the root, on the
        // start: a player at x 2 and a start at x 10 shift the rig by 8, wherever its root is.
        rig->translate(start->position() - player->position());
    }
}

void S_WaveManager::onFirstFrame() {
    buildPools();
    // Counts the waves already begun, so it is also the index of the next one in waves: a
    // startingWave of 3 gives 2, while 0 and 1 both give 0.
    waveNumber_ = std::max(0, startingWave - 1);
    difficulty_ = startingDifficulty;
    if (waves.empty()) {
        grit::log::warning("Wave manager '" + object().name() + "' has no waves: none starts");
        return;
    }
    startSequence(StartNextWave(), "StartNextWave");
}

void S_WaveManager::buildPools() {
    poolDictionary.clear();
    for (const EnemiesPool& p : pools) {
        if (p.size <= 0) {
            grit::log::warning("Wave pool '" + p.tag + "' has size " + std::to_string(p.size) +
                               ": it is left out, and its enemies never come");
            continue;
        }
        if (poolDictionary.contains(p.tag)) {
            grit::log::error("Wave pool tag '" + p.tag +
                             "' is used twice: the second pool is left out");
            continue;
        }
        poolDictionary.emplace(p.tag, buildQueue(p));
    }
}

std::deque<grit::Ref<grit::SceneObject>> S_WaveManager::buildQueue(const EnemiesPool& pool) {
    std::deque<grit::Ref<grit::SceneObject>> queue;
    grit::ContentLibrary* lib = engine().service<grit::ContentLibrary>();
    // The empty queue is still stored under its tag, and SpawnFromPool tries to build it again on
    // each request.
    if (!lib) return queue;
    const grit::SceneObject* at = spawnPoint.get();
    const grit::Vec3 where = at ? at->position() : object().position();
    for (int i = 0; i < pool.size; ++i)
        if (grit::SceneObject* o = lib->instantiateInactive(pool.templatePath, where, {}))
            queue.emplace_back(o);
    return queue;
}

grit::Sequence S_WaveManager::StartNextWave() {
    shouldSpawn_ = false;
    // The end of the wait below as a point in time, from which secondsToNextWave counts down.
    pauseEnds_ = engine().time().time + timeBetweenWaves;
    co_await grit::wait::seconds(timeBetweenWaves);
    const int count = static_cast<int>(waves.size());
    if (waveNumber_ < count) {
        currentWave_ = waveNumber_;
    } else {
        // Past the end of the list the last wave repeats, one step harder each time: with 3 waves
        // and a difficulty of 1, wave 4 is the third again at 2, and wave 5 at 3.
        ++difficulty_;
        currentWave_ = count - 1;
        // The counters still hold the previous round. An entry of 3 played at difficulty 1 has
        // spawned 3; without the reset, difficulty 2 would bring only 3 of the 6 counted below and
        // the total would never be reached.
        for (Wave::Entry& e : waves[static_cast<size_t>(currentWave_)].entries)
            e.spawned = 0;
    }
    totalToSpawnForWave_ = 0;
    for (const Wave::Entry& e : waves[static_cast<size_t>(currentWave_)].entries)
        totalToSpawnForWave_ += e.count * difficulty_;
    spawnedThisWave_ = 0;
    shouldSpawn_ = true;
    ++waveNumber_;
    announce();
}

void S_WaveManager::announce() {
    const std::string title = "WAVE " + std::to_string(waveNumber_);
    widgets::setText(number, title);
    widgets::setText(numberEnemies, title);
    playEnemyTextAnimation();
    // Recorded as the wave starts, so a wave counts as reached without being beaten.
    BestWave::record(engine(), waveNumber_);
    grit::log::info("Wave " + std::to_string(waveNumber_) +
                    " starts: " + std::to_string(totalToSpawnForWave_) + " enemies at difficulty " +
                    std::to_string(difficulty_));
}

void S_WaveManager::onFrame() {
    GameManager& gm = GameManager::ensure(engine());
    enemiesAlive = static_cast<int>(gm.EnemiesAlive.size());
    if (!shouldSpawn_) return;

    // Nothing ends before the whole total has spawned. After that an unchanged number of living
    // enemies for longer than kStallSeconds also ends the wave, so one that is stuck or hiding
    // cannot hold up the run; it stays on the list into the next wave.
    if (spawnedThisWave_ == totalToSpawnForWave_ &&
        (enemiesAlive == 0 ||
         (enemiesAlive == enemiesInLastFrame_ && timeSinceNoEnemiesKilled_ > kStallSeconds))) {
        startSequence(StartNextWave(), "StartNextWave");
        return;
    }

    timer_ += engine().time().deltaTime;
    if (timer_ >= spawnTime && currentWave_ >= 0) {
        // One tick brings an enemy for each entry still short of its share. Counts of 3 and 2 at
        // difficulty 2 make 6 and 4: four ticks of two, then two ticks of one.
        for (Wave::Entry& e : waves[static_cast<size_t>(currentWave_)].entries)
            if (e.spawned < difficulty_ * e.count) Spawn(e);
    }

    // Any change in the number, a spawn as well as a death, starts the stall time again.
    if (enemiesInLastFrame_ == enemiesAlive) {
        timeSinceNoEnemiesKilled_ += engine().time().deltaTime;
    } else {
        enemiesInLastFrame_ = enemiesAlive;
        timeSinceNoEnemiesKilled_ = 0;
    }
}

void S_WaveManager::Spawn(Wave::Entry& entry) {
    // Reset before the checks, so a failed spawn also waits a full spawnTime. It raises no
    // counter, which leaves the entry due on a later tick.
    timer_ = 0;
    const int points = std::min(kSpawnPointsUsed, static_cast<int>(enemySpawnPoints.size()));
    const grit::SceneObject* point =
        points > 0 ? enemySpawnPoints[static_cast<size_t>(engine().random().range(0, points))].get()
                   : nullptr;
    if (!point) {
        if (!warnedNoSpawnPoint_)
            grit::log::warning("Wave manager '" + object().name() +
                               "': no spawn point to bring an enemy at; the spawn is skipped");
        warnedNoSpawnPoint_ = true;
        return;
    }
    spawnPosition_ = point->position();
    grit::SceneObject* obj = SpawnFromPool(poolTagOf(entry.enemy), spawnPosition_, {});
    if (!obj) return;
    GameManager& gm = GameManager::ensure(engine());
    // The ring can bring back an enemy that is still listed: it is listed once.
    if (std::find(gm.EnemiesAlive.begin(), gm.EnemiesAlive.end(), obj) == gm.EnemiesAlive.end())
        gm.EnemiesAlive.emplace_back(obj);
    ++entry.spawned;
    ++spawnedThisWave_;
    ++enemiesAlive;
}

grit::SceneObject* S_WaveManager::SpawnFromPool(const std::string& tag, grit::Vec3 position,
                                                grit::Quat rotation) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) return nullptr;
    // The front is the object used longest ago, as each one taken goes to the back. In a ring of 3
    // the fourth spawn takes the first enemy again, even if it is still alive, and moves it.
    grit::SceneObject* obj = it->second.empty() ? nullptr : it->second.front().get();
    if (!obj) {
        // The front was destroyed (a dead enemy's removal): the ring starts again, anew. The
        // objects left in the old one stay in the scene, no longer pooled.
        poolDictionary.erase(it);
        for (const EnemiesPool& p : pools) {
            if (p.tag != tag || p.size <= 0) continue;
            it = poolDictionary.emplace(tag, buildQueue(p)).first;
            break;
        }
        if (it == poolDictionary.end() || it->second.empty()) return nullptr;
        obj = it->second.front().get();
        if (!obj) return nullptr;
    }
    // A corpse still lying about comes back as a fresh enemy, not as a body counted alive.
    if (const auto* agent = obj->getComponent<grit::MeleeAgent>();
        agent && agent->isDead() && obj->activeSelf())
        obj->setActive(false);
    // Placed before it is switched on, so whatever runs on enabling sees the spawn position.
    obj->setPositionAndRotation(position, rotation);
    obj->setActive(true);
    it->second.pop_front();
    it->second.emplace_back(obj);
    return obj;
}

// Pools are matched by the name of the template's first root object, not by its path. The result
// is cached even when the lookup fails, so the warning appears once per template.
const std::string& S_WaveManager::poolTagOf(const std::string& enemyTemplate) {
    auto known = templateNames_.find(enemyTemplate);
    if (known != templateNames_.end()) return known->second;
    std::string name;
    std::string error;
    grit::ContentLibrary* lib = engine().service<grit::ContentLibrary>();
    const grit::SceneDesc* desc = lib ? lib->templateDesc(enemyTemplate, error) : nullptr;
    if (desc && !desc->roots.empty()) name = desc->roots.front().name;
    if (!poolDictionary.contains(name))
        grit::log::warning("Wave enemy '" + enemyTemplate + "' (" +
                           (name.empty() ? error : "named " + name) +
                           ") matches no pool: that entry never spawns, and its wave never ends");
    return templateNames_.emplace(enemyTemplate, std::move(name)).first->second;
}

// Zero while a wave runs. With a pause of 5 begun at time 12 it gives 2 at time 15, and the clamp
// keeps it from going negative if the wave starts a little late.
float S_WaveManager::secondsToNextWave() const {
    if (shouldSpawn_) return 0;
    return static_cast<float>(std::max(0.0, pauseEnds_ - engine().time().time));
}

void S_WaveManager::playEnemyTextAnimation() {
    grit::SceneObject* label = numberEnemies.get();
    if (!label) return;
    if (TextAnimation* a = label->getComponent<TextAnimation>()) a->Play();
}

}  // namespace game
