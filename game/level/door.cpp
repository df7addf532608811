/*
 * Both doors work the same way: the click handler sets the object's animator speed to 1 and
 * Door_Event sets it back to 0. Door also remembers the player's collider in inside_, which the
 * trigger callbacks write and onFrame reads to accept the V key. Room_Door has no tag check, sound
 * or key.
 */
#include "game/level/door.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/level/volume_entrant.h"

namespace game {

void setDoorAnimationSpeed(grit::SceneObject& object, float speed) {
    if (auto* a = object.getComponent<grit::Animator>()) a->speed = speed;
}

// ---------------------------------------------------------------- Door

void Door::onFirstFrame() {
    widgets::setActive(DoorButton, false);
}

void Door::onTriggerEnter(grit::Collider& other) {
    if (!entrantTagged(other, tags::Player)) return;
    widgets::setActive(DoorButton, true);
    inside_ = &other;
}

void Door::onTriggerStay(grit::Collider& other) {
    // Restores the reference when the player has several colliders and the remembered one leaves
    // while another stays.
    if (entrantTagged(other, tags::Player)) inside_ = &other;
}

void Door::onTriggerExit(grit::Collider& other) {
    if (!entrantTagged(other, tags::Player)) return;
    widgets::setActive(DoorButton, false);
    // Only the remembered collider clears the reference, so another player collider leaving does
    // not turn the V key off.
    if (inside_.get() == &other) inside_ = nullptr;
}

void Door::onFrame() {
    // A player destroyed inside the volume sends no exit; its collider reference reads empty.
    if (!inside_) return;
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (in && in->keyDown(grit::input::Key::V)) OnDoorBtnClick();
}

void Door::OnDoorBtnClick() {
    setDoorAnimationSpeed(object(), 1);
    widgets::setActive(DoorLineRenderer, false);
    widgets::setActive(DoorButton, false);
    if (grit::AudioSource* sound = door.get()) sound->play();
}

void Door::Door_Event() {
    setDoorAnimationSpeed(object(), 0);
}

// ---------------------------------------------------------------- Room_Door

void Room_Door::onFirstFrame() {
    // Speed 0 from the first frame holds the opening clip until the button is clicked.
    Door_Event();
}

void Room_Door::onTriggerEnter(grit::Collider&) {
    widgets::setActive(DoorButton, true);
}

void Room_Door::onTriggerExit(grit::Collider&) {
    widgets::setActive(DoorButton, false);
}

void Room_Door::OnDoorBtnClick() {
    setDoorAnimationSpeed(object(), 1);
}

void Room_Door::Door_Event() {
    setDoorAnimationSpeed(object(), 0);
}

}  // namespace game
