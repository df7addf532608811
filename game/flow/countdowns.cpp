#include "game/flow/countdowns.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"

namespace game {

namespace {

constexpr float kRedBelow = 10;

// One step's first half: take a second off and show it. A start that was not a whole number
// would skip zero, so anything below it counts as zero.
void tickDown(float& secondsLeft, const grit::Ref<grit::SceneObject>& text) {
    secondsLeft -= 1;
    if (secondsLeft < 0) secondsLeft = 0;
    widgets::setText(text, formatCountdown(secondsLeft));
}

}  // namespace

std::string formatCountdown(float secondsLeft) {
    const double s = std::max(0.0, static_cast<double>(secondsLeft));
    const long minutes = static_cast<long>(std::floor(s / 60));
    const long seconds = static_cast<long>(std::floor(std::fmod(s, 60)));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld", minutes, seconds);
    return buffer;
}

// ---------------------------------------------------------------- GamePlayTimer

void GamePlayTimer::onCreated() {
    if (!Instance) Instance = this;
}

void GamePlayTimer::onFirstFrame() {
    isGameWin = false;
}

void GamePlayTimer::onFrame() {
    if (finalcountdown > 0 && !ClockTick) {
        ClockTick = true;
        startSequence(Step(), "Step");
    }
}

grit::Sequence GamePlayTimer::Step() {
    tickDown(finalcountdown, TimerUI);
    co_await grit::wait::seconds(1);
    if (finalcountdown <= kRedBelow) widgets::setTextColor(TimerUI, grit::Color::red());
    if (finalcountdown <= 0) {
        finalcountdown = 0;  // stopped: ClockTick stays true
    } else {
        ClockTick = false;
    }
}

// ---------------------------------------------------------------- TriggerInstruction

void TriggerInstruction::onTriggerEnter(grit::Collider& other) {
    entered(other.object());
}

void TriggerInstruction::entered(grit::SceneObject& other) {
    if (other.compareTag(tags::Player)) {
        // A driver rides through the volume with the car; only the car counts then.
        const ThirdPersonController* p = other.getComponentInParent<ThirdPersonController>();
        if (!p || !p->IsDriving) ObjectiveHandler::ShowPrompt("PickUp Vehicle First");
        return;
    }
    if (!other.compareTag(tags::Car) || IsTriggered) return;
    IsTriggered = true;
    promptedInVehicle_ = true;  // the prompt below already says to get out
    ObjectiveHandler::ShowPrompt(triggerInstruction);
    // Shown at once, also while a clock held on foot waits for the driver to get out.
    widgets::setText(TimerUI, formatCountdown(finalcountdown));
    widgets::setActive(missionObjects, true);
    if (UIManager* ui = UIManager::Instance.get()) {
        ui->ClockTick = false;
    } else {
        grit::log::warning("Hold-out countdown cannot run: the scene has no UIManager");
    }
}

bool TriggerInstruction::playerDriving() {
    const ThirdPersonController* p = engine().findFirst<ThirdPersonController>();
    return p && p->IsDriving;
}

void TriggerInstruction::onFrame() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui || finalcountdown <= 0 || ui->ClockTick) return;
    if (holdOnFoot && IsTriggered && playerDriving()) {
        // Sitting in the car holds nothing: the clock waits for the player on foot.
        if (!promptedInVehicle_) ObjectiveHandler::ShowPrompt(triggerInstruction);
        promptedInVehicle_ = true;
        return;
    }
    promptedInVehicle_ = false;
    ui->ClockTick = true;
    startSequence(Step(), "Step");
}

grit::Sequence TriggerInstruction::Step() {
    tickDown(finalcountdown, TimerUI);
    co_await grit::wait::seconds(1);
    if (finalcountdown <= kRedBelow) widgets::setTextColor(TimerUI, grit::Color::red());
    UIManager* ui = UIManager::Instance.get();
    if (finalcountdown <= 0) {
        finalcountdown = 0;
        isGameWin = true;
        UIManager::StartWinOnInstance();
    } else if (ui) {
        ui->ClockTick = false;
    }
}

}  // namespace game
