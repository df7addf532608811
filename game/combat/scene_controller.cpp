/*
 * Each frame checks two optional keys and the player's death, and turns them into a quit or a
 * reload of the active scene. The key calls ResetLevel() directly, while death schedules it by
 * name after a delay.
 */
#include "game/combat/scene_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "game/common/time_scale.h"
#include "game/player/third_person_controller.h"

namespace game {

void SceneController::onFirstFrame() {
    pl = engine().findFirst<ThirdPersonController>();
}

void SceneController::onFrame() {
    using grit::input::Key;
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (in && ExitGameWhenPressEsc && in->keyDown(Key::Escape)) engine().requestQuit();
    if (in && ResetLevelWhenPressP && in->keyDown(Key::P)) ResetLevel();
    const ThirdPersonController* player = pl.get();
    // IsDead can stay set for many frames, so the pending check keeps a new call from being queued
    // on each of them.
    if (player && player->IsDead && ResetLevelWhenPlayerDie && !isCallPending("ResetLevel"))
        callLater("ResetLevel", SecondsToReset);
}

void SceneController::ResetLevel() {
    const std::string& scene = engine().activeSceneName();
    grit::log::info("Reloading scene \"" + scene + "\"");
    // The death may have slowed time; the reloaded scene starts at normal speed.
    TimeScale::of(engine()).reset();
    engine().requestLoad(scene);
}

}  // namespace game
