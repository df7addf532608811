#pragma once
// Countdowns shown as mm:ss, one-second steps at a time: the scene timer and the hold-out
// volume that wins the level when it reaches zero.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

/// "mm:ss" of whole seconds left (minutes take more digits past 99).
std::string formatCountdown(float secondsLeft);

class GamePlayTimer : public grit::Component {
  public:
    static inline grit::Ref<GamePlayTimer> Instance;

    /// Not read by the countdown.
    int CountDownStartValue = 120;
    /// Seconds left, in whole seconds.
    float finalcountdown = 180;
    /// Text widget for mm:ss.
    grit::Ref<grit::SceneObject> TimerUI;
    /// True while a step runs.
    bool ClockTick = false;
    bool isGameWin = false;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<GamePlayTimer>& t) {
        t.field("CountDownStartValue", &GamePlayTimer::CountDownStartValue)
            .field("finalcountdown", &GamePlayTimer::finalcountdown)
            .field("TimerUI", &GamePlayTimer::TimerUI)
            .field("ClockTick", &GamePlayTimer::ClockTick)
            .field("isGameWin", &GamePlayTimer::isGameWin);
    }

  private:
    grit::Sequence Step();
};

/// A volume that starts a hold-out countdown when the player arrives in a car.
class TriggerInstruction : public grit::Component {
  public:
    /// Prompt shown when the car arrives.
    std::string triggerInstruction;
    /// Switched on when the car arrives.
    grit::Ref<grit::SceneObject> missionObjects;
    float finalcountdown = 180;
    grit::Ref<grit::SceneObject> TimerUI;
    /// Set when the countdown reached zero.
    bool isGameWin = false;
    /// The place is held on foot: while the player drives, the countdown stands still and the
    /// prompt shows again each time they get back in.
    bool holdOnFoot = false;

    void onFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    /// What entering the volume does, by the entering object's tag.
    void entered(grit::SceneObject& other);
    bool triggered() const { return IsTriggered; }

    static void reflect(grit::TypeBuilder<TriggerInstruction>& t) {
        t.field("triggerInstruction", &TriggerInstruction::triggerInstruction)
            .field("missionObjects", &TriggerInstruction::missionObjects)
            .field("finalcountdown", &TriggerInstruction::finalcountdown)
            .field("TimerUI", &TriggerInstruction::TimerUI)
            .field("isGameWin", &TriggerInstruction::isGameWin)
            .field("holdOnFoot", &TriggerInstruction::holdOnFoot);
    }

  private:
    grit::Sequence Step();
    bool playerDriving();
    bool IsTriggered = false;
    bool promptedInVehicle_ = false;
};

}  // namespace game
