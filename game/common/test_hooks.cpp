/*
 * Triggers the UI manager's win once a scene has run for the set time.
 */
#include "game/common/test_hooks.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/ui_manager.h"

namespace game {

void MissionCompleteHook::onFrame() {
    grit::Engine& e = engine();
    // A changed load count means a new scene, so the timer and the flag start over.
    if (seenLoad_ != e.loadCount()) {
        seenLoad_ = e.loadCount();
        sceneStart_ = e.time().time;
        done_ = false;
    }
    // Without a UIManager instance the hook stays armed and tries again next frame.
    if (done_ || !UIManager::Instance || e.time().time - sceneStart_ < seconds) return;
    done_ = true;
    grit::log::info("Test hook: mission completed in " + e.activeSceneName());
    UIManager::StartWinOnInstance();
}

}  // namespace game
