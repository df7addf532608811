/*
 * Checks the distance to the player every frame and runs the countdown in one-second steps.
 * onFrame sets the UIManager's ClockTick before it starts a Step, and Step clears it after its
 * wait, which lets a later frame start the next one. The flag belongs to the shared manager, so
 * while anything else holds it this countdown waits too. A win leaves it set.
 */
#include "game/ai/ai_distance.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/ui_manager.h"

namespace game {

namespace {
constexpr float kRedBelow = 10;
}

const grit::SceneObject* AI_Distance::player() {
    if (!Player) Player = engine().findWithTag(tags::Player);
    return Player.get();
}

void AI_Distance::onFrame() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) {
        // This runs every frame, so the flag limits the warning to one.
        if (!warnedNoManager_)
            grit::log::warning("AI_Distance on " + object().name() +
                               ": the scene has no UIManager");
        warnedNoManager_ = true;
        return;
    }
    const GamePlayHandler* gp = GamePlayHandler::Instance.get();
    const grit::SceneObject* p = player();
    // Strict: at exactly the target distance the player is still close enough.
    if (gp && gp->AIStart && p && !isGameWin &&
        (p->position() - object().position()).length() > static_cast<float>(targetDistance)) {
        if (!failed_) {
            grit::log::info("level Fail");
            failed_ = true;
            // A failed chase is over: the step under way ends without its win.
            stopSequences("Step");
        }
        ui->MissionFailed();
    }
    if (failed_ || finalcountdown <= 0 || ui->ClockTick) return;
    ui->ClockTick = true;
    startSequence(Step(), "Step");
}

grit::Sequence AI_Distance::Step() {
    finalcountdown -= 1;
    // A fractional remainder would go below zero: 0.4 - 1 = -0.6 is shown as 0.
    if (finalcountdown < 0) finalcountdown = 0;
    widgets::setText(TimerUI, formatCountdown(finalcountdown));
    co_await grit::wait::seconds(1);
    // Backs up the stopSequences call in onFrame: a failure during the wait must not end in a win.
    if (failed_) co_return;
    if (finalcountdown <= kRedBelow) widgets::setTextColor(TimerUI, grit::Color::red());
    if (finalcountdown <= 0) {
        finalcountdown = 0;
        isGameWin = true;
        UIManager::StartWinOnInstance();
    } else if (UIManager* ui = UIManager::Instance.get()) {
        ui->ClockTick = false;
    }
}

}  // namespace game
