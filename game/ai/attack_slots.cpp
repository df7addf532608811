/*
 * Agents register with the manager on their target, which For creates on first use. onFrame counts
 * up to attackTimer, drops stale entries and, if no remaining agent is attacking, shuffles the
 * list and calls Attack on the first. The slot has no record of its own: an agent's isAttacking
 * flag is what holds it.
 */
#include "game/ai/attack_slots.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"

namespace game {

void VigilAIEnemyManager::reflect(grit::TypeBuilder<VigilAIEnemyManager>& t) {
    t.field("enemiesScheduled", &VigilAIEnemyManager::enemiesScheduled)
        .field("attackTimer", &VigilAIEnemyManager::attackTimer)
        .field("callEnemies", &VigilAIEnemyManager::callEnemies)
        .field("_timer", &VigilAIEnemyManager::_timer);
}

VigilAIEnemyManager& VigilAIEnemyManager::For(grit::SceneObject& target) {
    if (VigilAIEnemyManager* m = target.getComponent<VigilAIEnemyManager>()) return *m;
    return target.addComponent<VigilAIEnemyManager>();
}

void VigilAIEnemyManager::AddEnemy(VigilAI& enemy) {
    if (!IsScheduled(enemy)) enemiesScheduled.emplace_back(&enemy);
}

// An agent that is not registered is ignored. Erasing one entry is enough, because AddEnemy
// refuses duplicates.
void VigilAIEnemyManager::RemoveEnemy(VigilAI& enemy) {
    auto it = std::find_if(enemiesScheduled.begin(), enemiesScheduled.end(),
                           [&](const grit::Ref<VigilAI>& r) { return r.get() == &enemy; });
    if (it != enemiesScheduled.end()) enemiesScheduled.erase(it);
}

bool VigilAIEnemyManager::IsScheduled(const VigilAI& enemy) const {
    return std::any_of(enemiesScheduled.begin(), enemiesScheduled.end(),
                       [&](const grit::Ref<VigilAI>& r) { return r.get() == &enemy; });
}

void VigilAIEnemyManager::onFrame() {
    _timer += engine().time().deltaTime;
    if (_timer < attackTimer) return;
    // The overshoot is dropped, not carried over, so a cycle can last up to a frame longer than
    // attackTimer.
    _timer = 0;
    if (enemiesScheduled.empty()) return;
    // Must come before the loop below, which dereferences each entry without a null test.
    sweep();
    if (enemiesScheduled.empty() || !callEnemies) return;
    // The slot is taken: the next chance is a full cycle later.
    for (const auto& r : enemiesScheduled)
        if (r->isAttacking) return;
    Shuffle();
    enemiesScheduled.front()->Attack();
}

void VigilAIEnemyManager::sweep() {
    const grit::SceneObject& self = object();
    std::erase_if(enemiesScheduled, [&self](const grit::Ref<VigilAI>& r) {
        const VigilAI* ai = r.get();
        if (!ai || ai->state == VigilAI::State::death) return true;
        // An agent counts as engaging this target when it aims at this object or at one beneath it
        // in the hierarchy.
        const grit::SceneObject* t = ai->enemyToAttack.get();
        return !t || (t != &self && !t->isChildOf(self));
    });
}

// A Fisher-Yates shuffle: position i swaps with a random one from i to n - 1, the upper bound
// being exclusive. With three agents, i = 0 draws from 0 to 2 and i = 1 from 1 to 2; the last
// place needs no draw.
void VigilAIEnemyManager::Shuffle() {
    const int n = static_cast<int>(enemiesScheduled.size());
    for (int i = 0; i < n - 1; ++i) {
        const int j = engine().random().range(i, n);
        std::swap(enemiesScheduled[static_cast<size_t>(i)],
                  enemiesScheduled[static_cast<size_t>(j)]);
    }
}

}  // namespace game
