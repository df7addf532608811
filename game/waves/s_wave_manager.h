#pragma once
// The wave mode's spawner: one ring of enemies per kind, made switched off before the first
// frame; numbered waves that bring a designed count of each kind a few at a time at random spawn
// points; the next wave once the wave is spawned and either nobody is left alive or the live
// count has stood still for 20 seconds; past the designed waves the last one again, with the
// difficulty one higher each time.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

struct EnemiesPool {
    /// The pool's key: the name of the enemy template it serves.
    std::string tag;
    /// Content path of the enemy template.
    std::string templatePath;
    int size = 0;

    static void reflect(grit::StructFields<EnemiesPool>& f) {
        f.field("tag", &EnemiesPool::tag)
            .field("template", &EnemiesPool::templatePath)
            .field("size", &EnemiesPool::size);
    }
};

class S_WaveManager : public grit::Component {
  public:
    struct Wave {
        struct Entry {
            /// Enemy template; its name selects the pool.
            std::string enemy;
            /// Enemies per difficulty step.
            int count = 0;
            /// Enemies of this entry spawned so far.
            int spawned = 0;

            static void reflect(grit::StructFields<Entry>& f) {
                f.field("enemy", &Entry::enemy)
                    .field("count", &Entry::count)
                    .field("spawned", &Entry::spawned);
            }
        };
        std::vector<Entry> entries;

        static void reflect(grit::StructFields<Wave>& f) { f.field("entries", &Wave::entries); }
    };

    /// Seconds the live count may stand still before a spawned wave counts as over.
    static constexpr float kStallSeconds = 20;
    /// Only the first spawn points are drawn from.
    static constexpr int kSpawnPointsUsed = 4;

    /// The rings, by pool tag; built before the first frame.
    std::map<std::string, std::deque<grit::Ref<grit::SceneObject>>> poolDictionary;
    float bufferDistance = 200;
    /// Pause before each wave.
    float timeBetweenWaves = 5;
    /// Seconds between two spawn steps.
    float spawnTime = 3;
    /// Number (from 1) of the first wave.
    int startingWave = 1;
    int startingDifficulty = 1;
    /// Wave-number label ("WAVE n").
    grit::Ref<grit::SceneObject> number;
    /// The label announced at each wave start; its TextAnimation plays.
    grit::Ref<grit::SceneObject> numberEnemies;
    grit::Ref<grit::SceneObject> spawnPoint;
    std::vector<grit::Ref<grit::SceneObject>> enemySpawnPoints;
    /// Live enemies: the live-enemy list's count, plus this frame's spawns.
    int enemiesAlive = 0;
    /// The wave arena's object group, switched on when the manager starts.
    grit::Ref<grit::SceneObject> levelData;
    /// Where the player starts in the arena.
    grit::Ref<grit::SceneObject> playerPosition;
    std::vector<Wave> waves;
    std::vector<EnemiesPool> pools;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    /// Moves the front enemy of the tag's ring to the pose, switches it on and puts it at the
    /// back; none for an unknown tag.
    grit::SceneObject* SpawnFromPool(const std::string& tag, grit::Vec3 position,
                                     grit::Quat rotation);
    /// Plays the announcement label's animation (scene events may call it too).
    void playEnemyTextAnimation();

    /// Number (from 1) of the running or last wave; 0 before the first.
    int waveNumber() const { return waveNumber_; }
    int difficulty() const { return difficulty_; }
    /// A wave is running (false during the pause before one).
    bool shouldSpawn() const { return shouldSpawn_; }
    int spawnedThisWave() const { return spawnedThisWave_; }
    int totalToSpawnForWave() const { return totalToSpawnForWave_; }
    float timer() const { return timer_; }
    grit::Vec3 spawnPosition() const { return spawnPosition_; }
    /// Seconds left of the pause before the next wave (0 while one runs).
    float secondsToNextWave() const;

    static void reflect(grit::TypeBuilder<S_WaveManager>& t);

  private:
    grit::Sequence StartNextWave();
    void Spawn(Wave::Entry& entry);
    std::deque<grit::Ref<grit::SceneObject>> buildQueue(const EnemiesPool& pool);
    void buildPools();
    void announce();
    const std::string& poolTagOf(const std::string& enemyTemplate);

    grit::Vec3 spawnPosition_;
    int waveNumber_ = 0;
    float timer_ = 0;
    int currentWave_ = -1;  // index into waves
    int spawnedThisWave_ = 0;
    int totalToSpawnForWave_ = 0;
    bool shouldSpawn_ = false;
    int difficulty_ = 0;
    double pauseEnds_ = 0;  // scaled time at which the pause before the next wave ends
    int enemiesInLastFrame_ = 0;
    float timeSinceNoEnemiesKilled_ = 0;
    bool warnedNoSpawnPoint_ = false;
    std::map<std::string, std::string> templateNames_;  // template path -> its root's name
};

}  // namespace game
