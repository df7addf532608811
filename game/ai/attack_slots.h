#pragma once
// Turn-taking at one target: the agents that engage it register here, and every attackTimer
// seconds, when none of them holds the attack slot, one drawn at random is told to attack.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class VigilAI;

class VigilAIEnemyManager : public grit::Component {
  public:
    /// Agents registered for this target, each at most once.
    std::vector<grit::Ref<VigilAI>> enemiesScheduled;
    /// Seconds of one scheduling cycle.
    float attackTimer = 5;
    /// Hand out the slot; when off nobody attacks and agents only hold their distance.
    bool callEnemies = true;
    /// Seconds into the current cycle.
    float _timer = 0;

    void onFrame() override;

    void AddEnemy(VigilAI& enemy);
    void RemoveEnemy(VigilAI& enemy);
    bool IsScheduled(const VigilAI& enemy) const;

    /// The manager of `target`, added to it when it has none (the first agent to engage).
    static VigilAIEnemyManager& For(grit::SceneObject& target);

    static void reflect(grit::TypeBuilder<VigilAIEnemyManager>& t);

  private:
    /// Drops agents that are gone, dead, without a target or after another target.
    void sweep();
    void Shuffle();
};

}  // namespace game
