/*
 * Keeps a collider count per entrant so that only an entrant's first collider reaches passed(),
 * which advances Check_Levels, plays the sound and swaps the rings. The enter, exit and disable
 * callbacks share inside_, where an entry lasts until its last collider leaves or the ring is
 * disabled.
 */
#include "game/level/check_point_script.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/check_levels.h"
#include "game/level/volume_entrant.h"

namespace game {

void CheckPointScript::onTriggerEnter(grit::Collider& other) {
    if (!entrantTagged(other, tags::Player) && !entrantTagged(other, tags::Car)) return;
    grit::SceneObject& who = entrantOf(other);
    auto it = std::find_if(inside_.begin(), inside_.end(),
                           [&](const Inside& i) { return i.entrant.get() == &who; });
    // A car's second collider takes its count from 1 to 2 here, so two exits are needed before the
    // car can count again.
    if (it != inside_.end()) {
        ++it->colliders;
        return;
    }
    // Recorded before passed(), which can switch this ring off and so clear inside_; an entry
    // added afterwards could outlast that clear and block the entrant's next pass.
    inside_.push_back({&who, 1});
    passed();
}

void CheckPointScript::onTriggerExit(grit::Collider& other) {
    grit::SceneObject& who = entrantOf(other);
    // Entries whose object no longer exists are dropped on any exit, whoever is leaving.
    std::erase_if(inside_, [&](Inside& i) {
        return !i.entrant || (i.entrant.get() == &who && --i.colliders <= 0);
    });
}

void CheckPointScript::onDisabled() {
    // A switched-off ring hears no exits: whoever it held counts again when it comes back.
    inside_.clear();
}

void CheckPointScript::passed() {
    Check_Levels* levels = Check_Levels::Instance.get();
    if (levels) {
        levels->Counter_Function();
        grit::log::info("selected mission is 5 and targetcounter" +
                        std::to_string(levels->Checkpoint5Counter));
    } else {
        grit::log::warning("Checkpoint " + object().name() +
                           " passed, but the scene has no Check_Levels");
    }
    if (grit::AudioSource* sound = ChecpointAudio.get()) sound->play();
    if (triger.size() < 2 && !warned_) {
        warned_ = true;
        grit::log::warning("Checkpoint " + object().name() + " has " +
                           std::to_string(triger.size()) +
                           " of its two rings (this one and the next)");
    }
    if (triger.size() > 1) widgets::setActive(triger[1], true);
    if (!triger.empty()) widgets::setActive(triger[0], false);
}

}  // namespace game
