/*
 * Counts mission progress for the level selected in GameManager and switches scene objects at
 * fixed counts. Counter_Function takes one step: it raises the counters, lets Next_Half_Function
 * compare them with the level's threshold, then tests for level 2's win. The tests are for
 * equality, so counters must move one at a time; a jump past a threshold would miss its switch.
 */
#include "game/flow/check_levels.h"

#include "engine/core/engine.h"
#include "game/common/widgets.h"
#include "game/flow/game_manager.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"

namespace game {

void Check_Levels::onCreated() {
    Instance = this;
}

void Check_Levels::onFirstFrame() {
    targetCounter = 0;
}

void Check_Levels::TargetNo1() {
    widgets::setActive(TrainingTarget1, true);
}
void Check_Levels::TargetNo2() {
    widgets::setActive(TrainingTarget2, true);
}
void Check_Levels::TargetNo3() {
    widgets::setActive(TrainingTarget3, true);
}
void Check_Levels::TargetNo4() {
    widgets::setActive(TrainingTarget4, true);
}
void Check_Levels::TargetNo5() {
    widgets::setActive(CheckpointTarget5, true);
}

void Check_Levels::Counter_Function() {
    const int level = GameManager::ensure(engine()).Level_Selected;
    // Levels outside 0 to 4 leave both counters untouched.
    if (level < 0 || level > 4) return;
    ++targetCounter;
    // Level 4 is a checkpoint run: each counted checkpoint also moves its own counter.
    if (level == 4) ++Checkpoint5Counter;
    // Runs after the increment, so in level 2 the twelfth count opens the second half and the
    // thirteenth wins.
    Next_Half_Function();
    if (level == 2 && targetCounter == kWinLevel2) UIManager::StartWinOnInstance();
}

// Changes no counter, so calling it again while a count still equals its threshold repeats that
// switch.
void Check_Levels::Next_Half_Function() {
    switch (GameManager::ensure(engine()).Level_Selected) {
        case 0:
            if (targetCounter == kSecondHalfLevel0)
                startSecondHalf(nextHalf_mission1, "Now kill the enemy who have the bag in hand");
            break;
        case 1:
            if (targetCounter == kSecondHalfLevel1)
                startSecondHalf(nextHalf_mission2, "Now kill two kidnaper and save the girl");
            break;
        case 2:
            if (targetCounter == kSecondHalfLevel2) {
                if (grit::SceneObject* o = autoInstantiate.get()) engine().destroy(*o);
                startSecondHalf(nextHalf_mission3, "Go to the point and blast the car");
            }
            break;
        case 4:
            if (Checkpoint5Counter == kSecondHalfLevel4)
                widgets::setActive(nextHalf_mission5, true);
            break;
        // Level 3 lands here: its targets are counted, but no count starts a second half.
        default:
            break;
    }
}

void Check_Levels::startSecondHalf(const grit::Ref<grit::SceneObject>& half, const char* prompt) {
    ObjectiveHandler::ShowPrompt(prompt);
    widgets::setActive(half, true);
}

}  // namespace game
