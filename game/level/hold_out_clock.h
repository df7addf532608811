#pragma once
// A hold-out against the level's countdown: the attackers come on in groups as the time runs
// down, each group's alarm sending it at the player, and the level is won when the countdown
// reaches zero with the player still alive. The alarms are raised half a second after their
// group comes on, once its agents have started and would not undo the order.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "game/flow/countdowns.h"

namespace game {

/// A group of attackers switched on once the countdown shows `secondsLeft` or less.
struct HoldOutWave {
    float secondsLeft = 0;
    grit::Ref<grit::SceneObject> group;

    static void reflect(grit::StructFields<HoldOutWave>& f) {
        f.field("secondsLeft", &HoldOutWave::secondsLeft).field("group", &HoldOutWave::group);
    }
};

class HoldOutClock : public grit::Component {
  public:
    /// The level's countdown.
    grit::Ref<GamePlayTimer> timer;
    std::vector<HoldOutWave> waves;
    /// Shown on the prompt line when the time is up.
    std::string heldPrompt = "You held out!";

    void onFrame() override;
    bool won() const { return won_; }
    /// How many waves have come on so far.
    int wavesStarted() const { return static_cast<int>(started_.size()); }

    static void reflect(grit::TypeBuilder<HoldOutClock>& t) {
        t.field("timer", &HoldOutClock::timer)
            .field("waves", &HoldOutClock::waves)
            .field("heldPrompt", &HoldOutClock::heldPrompt);
    }

  private:
    void startWave(const HoldOutWave& wave);
    void raiseAlarms(const HoldOutWave& wave);
    /// Indices of the waves switched on, with the time since.
    struct Started {
        size_t wave;
        float seconds;
        bool alarmed;
    };
    std::vector<Started> started_;
    bool won_ = false;
};

}  // namespace game
