#include "game/vehicles/stunt_mode_script.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "game/common/widgets.h"
#include "game/flow/ui_manager.h"

namespace game {

namespace {
void showPanel(grit::Ref<grit::SceneObject> UIManager::*panel, bool on) {
    if (UIManager* ui = UIManager::Instance.get())
        if (grit::SceneObject* o = (ui->*panel).get()) o->setActive(on);
}
}  // namespace

void StuntModeScript::onFirstFrame() {
    Instance = this;
    rampIndex = 0;
}

void StuntModeScript::ActiveInstructions() {
    showPanel(&UIManager::popup, true);
}

void StuntModeScript::PlayStuntsMode() {
    grit::SceneObject* vehicle = player.get();
    if (!vehicle) {
        if (!warnedNoPlayer_)
            grit::log::warning("StuntModeScript on '" + object().path() +
                               "': no vehicle came through the gate; the stunt mode waits");
        warnedNoPlayer_ = true;
        return;
    }
    grit::log::info(vehicle->tag());
    showPanel(&UIManager::popup, false);
    if (const grit::SceneObject* start = playerPosition.get()) {
        vehicle->setPositionAndRotation(start->position(), start->rotation());
        // A vehicle put on the start line starts from rest, not with the speed it came in.
        if (grit::Body* body = vehicle->getComponent<grit::Body>()) {
            body->setVelocity({});
            body->setAngularVelocity({});
        }
    }
    ActiveRamps(0);
}

void StuntModeScript::ActiveRamps(int index) {
    if (index < 0 || index >= static_cast<int>(Tracks.size()) || !Tracks[index]) {
        if (!warnedTrack_)
            grit::log::warning("StuntModeScript on '" + object().path() + "': no track " +
                               std::to_string(index) + " (" + std::to_string(Tracks.size()) +
                               " tracks)");
        warnedTrack_ = true;
        return;
    }
    Tracks[index]->setActive(true);
}

void StuntModeScript::NextTrack() {
    releaseVehicle();
    showPanel(&UIManager::complete, false);
    if (rampIndex + 1 >= static_cast<int>(Tracks.size())) {
        // Every track is done: the stunt mode is won like any level.
        UIManager::StartWinOnInstance();
        return;
    }
    rampIndex += 1;
    ActiveRamps(rampIndex);
    if (rampIndex + 1 == static_cast<int>(Tracks.size())) {
        // The banner at the last flag ends the mode rather than promising another track.
        if (!lastSubtitle.empty()) widgets::setText(bannerSubtitle, lastSubtitle);
        if (!lastButtonLabel.empty()) widgets::setText(bannerButtonLabel, lastButtonLabel);
    }
}

// The finished track's win marker stopped the vehicle dead; the next track starts where it
// stands.
void StuntModeScript::releaseVehicle() {
    grit::SceneObject* vehicle = player.get();
    grit::Body* body = vehicle ? vehicle->getComponent<grit::Body>() : nullptr;
    if (!body || !body->isKinematic()) return;
    body->setKinematic(false);
    body->setVelocity({});
    body->setAngularVelocity({});
}

}  // namespace game
