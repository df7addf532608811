/*
 * Polls the countdown every frame, starts the waves whose threshold has been reached, raises their
 * alarms after kAlarmDelay and declares the win once the countdown is at zero. An entry in
 * started_ keeps a wave from starting twice, and won_ ends all further work.
 */
#include "game/level/hold_out_clock.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"
#include "game/level/mission_alarm.h"
#include "game/player/third_person_controller.h"

namespace game {

namespace {
constexpr float kAlarmDelay = 0.5f;
}  // namespace

void HoldOutClock::onFrame() {
    const GamePlayTimer* t = timer.get();
    if (!t || won_) return;
    // A dead player has lost: no more attackers, and the time running out wins nothing.
    const ThirdPersonController* player = engine().findFirst<ThirdPersonController>();
    if (player && player->Health <= 0) return;
    // Runs before new waves are added, so a wave's delay counts from the next frame: at 0.25
    // seconds a frame, its alarm rises on the second frame after it started.
    for (Started& s : started_) {
        s.seconds += engine().time().deltaTime;
        if (!s.alarmed && s.seconds >= kAlarmDelay) {
            s.alarmed = true;
            raiseAlarms(waves[s.wave]);
        }
    }
    // The order of waves does not matter: with thresholds 60 and 30, a countdown first seen at 25
    // starts both in one frame.
    for (size_t i = 0; i < waves.size(); ++i) {
        if (t->finalcountdown > waves[i].secondsLeft) continue;
        if (std::any_of(started_.begin(), started_.end(),
                        [i](const Started& s) { return s.wave == i; }))
            continue;
        started_.push_back({i, 0, false});
        startWave(waves[i]);
    }
    if (t->finalcountdown > 0) return;
    won_ = true;
    grit::log::info("Held out to the end of the countdown");
    ObjectiveHandler::ShowPrompt(heldPrompt);
    UIManager::StartWinOnInstance();
}

void HoldOutClock::startWave(const HoldOutWave& wave) {
    // The wave is already in started_, so this warning is logged once and not every frame.
    if (!wave.group) {
        grit::log::warning("HoldOutClock \"" + object().name() + "\": a wave has no group");
        return;
    }
    grit::log::info("Hold-out wave \"" + wave.group->name() + "\" comes on");
    widgets::setActive(wave.group, true);
}

void HoldOutClock::raiseAlarms(const HoldOutWave& wave) {
    if (!wave.group) return;
    std::vector<MissionAlarm*> alarms;
    wave.group->getComponentsInChildren(alarms);
    for (MissionAlarm* a : alarms)
        a->RaiseAlarm();
}

}  // namespace game
