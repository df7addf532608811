#include "game/vehicles/stunt_mode_script.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/flow/ui_manager.h"

namespace game {

namespace {

void setPanel(grit::Ref<grit::SceneObject> UIManager::*panel, bool on) {
    if (UIManager* ui = UIManager::Instance.get()) widgets::setActive(ui->*panel, on);
}

}  // namespace

void StuntModeScript::onFirstFrame() {
    Instance = this;
    rampIndex = 0;
}

void StuntModeScript::ActiveInstructions() {
    setPanel(&UIManager::popup, true);
}

void StuntModeScript::PlayStuntsMode() {
    grit::SceneObject* vehicle = player.get();
    if (!vehicle) {
        grit::log::warning(
            "Stunt mode started with no vehicle: drive through the stunt gate first");
        return;
    }
    grit::log::info(vehicle->tag());
    setPanel(&UIManager::popup, false);
    if (grit::SceneObject* start = playerPosition.get())
        vehicle->setPositionAndRotation(start->position(), start->rotation());
    ActiveRamps(0);
}

void StuntModeScript::ActiveRamps(int index) {
    if (index < 0 || static_cast<size_t>(index) >= Tracks.size()) {
        grit::log::warning("Stunt mode has no track " + std::to_string(index));
        return;
    }
    widgets::setActive(Tracks[static_cast<size_t>(index)], true);
}

void StuntModeScript::NextTrack() {
    ++rampIndex;
    ActiveRamps(rampIndex);
    setPanel(&UIManager::complete, false);
}

}  // namespace game
