#pragma once
// The chase target's countdown: once the chase is on, the player must stay within
// `targetDistance` of this object until the countdown ends, which wins the level; farther away
// the mission fails, and a failed chase is over: its countdown stops and can no longer win.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class AI_Distance : public grit::Component {
  public:
    /// The player character; empty: the object tagged "Player".
    grit::Ref<grit::SceneObject> Player;
    /// The largest allowed distance to the player, metres.
    int targetDistance = 0;
    /// Seconds left.
    float finalcountdown = 180;
    /// Text widget showing mm:ss.
    grit::Ref<grit::SceneObject> TimerUI;
    /// The countdown finished.
    bool isGameWin = false;

    void onFrame() override;

    /// The player strayed and the mission failed.
    bool failed() const { return failed_; }

    static void reflect(grit::TypeBuilder<AI_Distance>& t) {
        t.field("Player", &AI_Distance::Player)
            .field("targetDistance", &AI_Distance::targetDistance)
            .field("finalcountdown", &AI_Distance::finalcountdown)
            .field("TimerUI", &AI_Distance::TimerUI)
            .field("isGameWin", &AI_Distance::isGameWin);
    }

  private:
    grit::Sequence Step();
    const grit::SceneObject* player();

    bool failed_ = false;
    bool warnedNoManager_ = false;
};

}  // namespace game
