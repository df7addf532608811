#pragma once
// Mission counters of the first five levels: first targets, second halves, level 2's win.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class Check_Levels : public grit::Component {
  public:
    static inline grit::Ref<Check_Levels> Instance;

    /// Counts at which levels 0, 1, 2 and 4 switch to their second half, and level 2 is won.
    static constexpr int kSecondHalfLevel0 = 8;
    static constexpr int kSecondHalfLevel1 = 14;
    static constexpr int kSecondHalfLevel2 = 12;
    static constexpr int kWinLevel2 = 13;
    static constexpr int kSecondHalfLevel4 = 10;

    /// First targets of levels 0..3.
    grit::Ref<grit::SceneObject> TrainingTarget1, TrainingTarget2, TrainingTarget3, TrainingTarget4;
    /// First target of level 4.
    grit::Ref<grit::SceneObject> CheckpointTarget5;
    /// Targets destroyed and checkpoints reached in levels 0..4.
    int targetCounter = 0;
    /// Checkpoints counted in level 4; its second half starts at 10.
    int Checkpoint5Counter = 0;
    /// Second-half objects of levels 0..4 (the fourth is never switched on).
    grit::Ref<grit::SceneObject> nextHalf_mission1, nextHalf_mission2, nextHalf_mission3,
        nextHalf_mission4, nextHalf_mission5;
    /// Level 2 object destroyed when its second half starts.
    grit::Ref<grit::SceneObject> autoInstantiate;

    void onCreated() override;
    void onFirstFrame() override;

    void TargetNo1();
    void TargetNo2();
    void TargetNo3();
    void TargetNo4();
    void TargetNo5();
    /// One step of the mission counter.
    void Counter_Function();
    void Next_Half_Function();

    static void reflect(grit::TypeBuilder<Check_Levels>& t) {
        t.field("TrainingTarget1", &Check_Levels::TrainingTarget1)
            .field("TrainingTarget2", &Check_Levels::TrainingTarget2)
            .field("TrainingTarget3", &Check_Levels::TrainingTarget3)
            .field("TrainingTarget4", &Check_Levels::TrainingTarget4)
            .field("CheckpointTarget5", &Check_Levels::CheckpointTarget5)
            .field("targetCounter", &Check_Levels::targetCounter)
            .field("Checkpoint5Counter", &Check_Levels::Checkpoint5Counter)
            .field("nextHalf_mission1", &Check_Levels::nextHalf_mission1)
            .field("nextHalf_mission2", &Check_Levels::nextHalf_mission2)
            .field("nextHalf_mission3", &Check_Levels::nextHalf_mission3)
            .field("nextHalf_mission4", &Check_Levels::nextHalf_mission4)
            .field("nextHalf_mission5", &Check_Levels::nextHalf_mission5)
            .field("autoInstantiate", &Check_Levels::autoInstantiate)
            .method("TargetNo1", &Check_Levels::TargetNo1)
            .method("TargetNo2", &Check_Levels::TargetNo2)
            .method("TargetNo3", &Check_Levels::TargetNo3)
            .method("TargetNo4", &Check_Levels::TargetNo4)
            .method("TargetNo5", &Check_Levels::TargetNo5)
            .method("Counter_Function", &Check_Levels::Counter_Function)
            .method("Next_Half_Function", &Check_Levels::Next_Half_Function);
    }

  private:
    void startSecondHalf(const grit::Ref<grit::SceneObject>& half, const char* prompt);
};

}  // namespace game
