#pragma once
// Hooks for scripted end-to-end runs of the real binary; they live on a kept object.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

/// Completes the mission of a gameplay scene `seconds` after the scene started, once per load.
class MissionCompleteHook : public grit::Component {
public:
    double seconds = 0;
    void onFrame() override;

private:
    int seenLoad_ = -1;
    double sceneStart_ = 0;
    bool done_ = false;
};

}  // namespace game
