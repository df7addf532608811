#pragma once
// The street-kill counter of a mission: kills (and shot locks) add to StreetEnemy, and a scene
// event asks whether the first street's number has been reached. A street enemy going down
// (its scene event calls StreetKill) counts, tells the player the tally and asks at once.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

/// The enemies of one street and how many kills it takes.
struct EnemySpawner {
    std::vector<grit::Ref<grit::SceneObject>> EnemyStreets;
    int StreetCounter = 0;
    static void reflect(grit::StructFields<EnemySpawner>& f) {
        f.field("EnemyStreets", &EnemySpawner::EnemyStreets)
            .field("StreetCounter", &EnemySpawner::StreetCounter);
    }
};

struct EnemyListSpawner {
    std::vector<grit::Ref<grit::SceneObject>> StreetList;
    static void reflect(grit::StructFields<EnemyListSpawner>& f) {
        f.field("StreetList", &EnemyListSpawner::StreetList);
    }
};

class Quest_Enemy : public grit::Component {
  public:
    static inline grit::Ref<Quest_Enemy> Instance;

    std::vector<EnemySpawner> EnemyArray;
    int CurrentStreet = 0;
    /// Kills counted.
    int StreetEnemy = 0;
    std::vector<EnemyListSpawner> EnemyList;

    void onCreated() override;
    void onFirstFrame() override;
    /// Logs whether the first street's number of kills is reached, and starts it again if so.
    void DeathCounter();
    /// One street kill: counted, shown as "Street kills: N of M", then DeathCounter().
    void StreetKill();

    static void reflect(grit::TypeBuilder<Quest_Enemy>& t) {
        t.field("EnemyArray", &Quest_Enemy::EnemyArray)
            .field("CurrentStreet", &Quest_Enemy::CurrentStreet)
            .field("StreetEnemy", &Quest_Enemy::StreetEnemy)
            .field("EnemyList", &Quest_Enemy::EnemyList)
            .method("DeathCounter", &Quest_Enemy::DeathCounter)
            .method("StreetKill", &Quest_Enemy::StreetKill);
    }
};

}  // namespace game
