/*
 * Swaps a prop for its broken version when a bullet touches it or a body strikes it fast enough.
 * The contact callbacks all lead to startBreak, and IsFractured lets one swap through however many
 * contacts arrive before the prop is gone. A successful swap also advances the mission counter. If
 * the pieces cannot be made the flag stays clear, so a later contact tries again.
 */
#include "game/combat/destructible_object.h"

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/flow/check_levels.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"

namespace game {

namespace {

// The prop disappears a moment after its broken version appears, so no frame shows neither.
constexpr double kPropRemoveDelay = 0.01;

// Takes null because a collision may come without an other object.
bool isBullet(const grit::SceneObject* o) {
    return o && o->compareTag("Bullet");
}

}  // namespace

void DestructibleObject::onTriggerEnter(grit::Collider& other) {
    if (isBullet(&other.object())) startBreak();
}

void DestructibleObject::onCollisionEnter(const grit::Collision& c) {
    if (isBullet(c.otherObject)) startBreak();
    // The speed it came in with: after the solver a rammed prop has already slowed its rammer.
    if (c.otherBody && c.otherBody->velocityBeforeStep().length() > kBreakSpeed) startBreak();
}

void DestructibleObject::onCollisionStay(const grit::Collision& c) {
    if (isBullet(c.otherObject)) startBreak();
}

// A fast bullet can get here twice from one contact; once the swap is done, the second sequence
// skips the whole block.
void DestructibleObject::startBreak() {
    startSequence(breakSequence(), "Break");
}

grit::Sequence DestructibleObject::breakSequence() {
    if (!IsFractured) {
        grit::SceneObject& self = object();
        grit::Engine& e = engine();
        if (FracturedObject.empty()) {
            grit::log::warning("There is no 'Fractured Object' linked in " + self.name());
        } else {
            auto* lib = e.service<grit::ContentLibrary>();
            grit::SceneObject* broken =
                lib ? lib->instantiate(FracturedObject, self.position() + PositionOffset,
                                       self.rotation())
                    : nullptr;
            if (!broken) {
                // A prop that vanished without its pieces would count a break nobody saw.
                grit::log::warning("Could not create the broken version \"" + FracturedObject +
                                   "\" of " + self.name() + "; it stays whole");
            } else {
                // Delayed, not immediate: self is still needed for the log lines below.
                e.destroy(self, kPropRemoveDelay);
                e.destroy(*broken, TimeToDestroy);
                // Set only once the pieces exist, and before the counter is raised, so one prop
                // counts once.
                IsFractured = true;
                if (Check_Levels* levels = Check_Levels::Instance.get()) {
                    levels->Counter_Function();
                    grit::log::debug(self.name() + " broke; mission count " +
                                     std::to_string(levels->targetCounter));
                } else {
                    grit::log::debug(self.name() + " broke; no mission counter in the scene");
                }
            }
        }
        if (DoSlowmotionWhenDestroy) slowTime();
        if (DoSlowmotionWhenPlayerIsJumping) {
            // The search for the player is made only when this option is on; a scene without a
            // player gets no slow motion from it.
            ThirdPersonController* player = e.findFirst<ThirdPersonController>();
            if (player && player->IsJumping) slowTime();
        }
    }
    // Without a co_await in its body this function would not be a coroutine and would have to
    // return a Sequence itself.
    co_await grit::wait::endOfFrame();
}

void DestructibleObject::slowTime() {
    // Without a camera rig in the scene the break goes on at normal speed.
    if (CamPivotController* rig = engine().findFirst<CamPivotController>())
        rig->DoSlowMotion(0.1f, 2);
}

}  // namespace game
