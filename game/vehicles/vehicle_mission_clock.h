#pragma once
// The time limit of a vehicle mission: when the level's countdown runs out before the vehicle
// reached its goal, the failure banner shows; once the goal or a failure is shown the countdown
// stops where it is.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/flow/countdowns.h"

namespace game {

class VehicleMissionClock : public grit::Component {
  public:
    /// The level's countdown.
    grit::Ref<GamePlayTimer> timer;
    /// Shown on the prompt line when the time is up.
    std::string outOfTimePrompt = "Out of time!";

    void onFrame() override;
    bool timedOut() const { return timedOut_; }

    static void reflect(grit::TypeBuilder<VehicleMissionClock>& t) {
        t.field("timer", &VehicleMissionClock::timer)
            .field("outOfTimePrompt", &VehicleMissionClock::outOfTimePrompt);
    }

  private:
    bool timedOut_ = false;
};

}  // namespace game
