/*
 * Moves the character from the two input axes by writing its position directly, with the height
 * overwritten by groundHeight on each frame. Facing comes from the held keys and not from the
 * axes, and the animator is told only whether an axis is non-zero.
 */
#include "game/ai/demo/move_character.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/math/quat.h"
#include "engine/platform/display.h"

namespace game {

using grit::Vec3;

void MoveCharacter::onFirstFrame() {
    anim = object().getComponentInChildren<grit::Animator>();
    object().setRotation(grit::Quat::euler(0, -90, 0));
    if (lockCursor)
        if (grit::Display* d = engine().service<grit::Display>()) d->setCursorLocked(true);
}

void MoveCharacter::onFrame() {
    using grit::input::Key;
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!in) return;
    const float v = in->axis("Vertical");
    const float h = in->axis("Horizontal");
    grit::SceneObject& self = object();
    // The vertical axis runs along negative X and the horizontal one along Z. With v = 1, a speed
    // of 5 and a frame of 0.02 s, x falls by 0.1.
    Vec3 p = self.position() + Vec3{-v, 0, h} * (engine().time().deltaTime * playerSpeed);
    p.y = groundHeight;
    self.setPosition(p);
    // Later keys of this order win.
    const struct {
        Key key;
        float yaw;
    } facings[] = {{Key::A, -180}, {Key::D, 0}, {Key::W, -90}, {Key::S, 90}};
    for (const auto& f : facings)
        if (in->key(f.key)) self.setRotation(grit::Quat::euler(0, f.yaw, 0));
    if (grit::Animator* a = anim.get()) a->setBool("Running", v != 0 || h != 0);
}

}  // namespace game
