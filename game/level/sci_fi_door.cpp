/*
 * Records a closed and an opened position for each leaf on the first frame, then eases both leaves
 * every frame towards the pair chosen by the player's distance to this object.
 */
#include "game/level/sci_fi_door.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/player/third_person_controller.h"

namespace game {

namespace {

void easeTo(const grit::Ref<grit::SceneObject>& leaf, grit::Vec3 target, float t) {
    if (grit::SceneObject* o = leaf.get())
        o->setPosition(o->position() + (target - o->position()) * t);
}

}  // namespace

void SciFiDoor::onFirstFrame() {
    if (grit::SceneObject* r = RightDoor.get()) {
        RightDoorStartPosition = r->position();
        // The leaves move in opposite senses along their own right axes, so they part only if both
        // face the same way.
        rightDoorOpenedPosition = RightDoorStartPosition + r->right() * DoorMovementLenght;
    }
    if (grit::SceneObject* l = LeftDoor.get()) {
        LeftDoorStartPosition = l->position();
        leftDoorOpenedPosition = LeftDoorStartPosition - l->right() * DoorMovementLenght;
    }
    player = engine().findFirst<ThirdPersonController>();
}

void SciFiDoor::onFrame() {
    const ThirdPersonController* p = player.get();
    if (!p) return;
    const float d = (p->object().position() - object().position()).length();
    // At speed 8, a 0.02 s frame covers 0.16 of the way left. The clamp stops frames longer than
    // 0.125 s from overshooting.
    const float t = std::clamp(DoorSpeed * engine().time().deltaTime, 0.0f, 1.0f);
    const bool open = d < PlayerDistanceToOpen;
    easeTo(RightDoor, open ? rightDoorOpenedPosition : RightDoorStartPosition, t);
    easeTo(LeftDoor, open ? leftDoorOpenedPosition : LeftDoorStartPosition, t);
}

}  // namespace game
