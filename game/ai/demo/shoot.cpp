/*
 * Draws a shot as a line that a delayed call takes away again. The first frame fills empty
 * references from the same object and leaves the line hidden; ShootTarget then plays the sound,
 * sets both ends of the line and books HideLine by name.
 */
#include "game/ai/demo/shoot.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::Vec3;

void Shoot::onFirstFrame() {
    if (!vigil) vigil = object().getComponent<VigilAI>();
    if (!coverShooter) coverShooter = object().getComponent<CoverShooterBehaviour>();
    if (!lr) lr = object().getComponent<grit::render::LineRenderer>();
    if (grit::render::LineRenderer* line = lr.get()) {
        line->setEnabled(false);
        line->startWidth = 0.05f;
        line->endWidth = 0.03f;
        // ShootTarget gives both ends in world coordinates, so the line must not be drawn relative
        // to its object.
        line->useWorldSpace = true;
    }
}

void Shoot::ShootTarget() {
    // The sound comes before the checks, so a shot is heard even when there is no line or no cover
    // shooter to aim it.
    if (grit::AudioSource* s = gunShot.get()) s->play();
    grit::render::LineRenderer* line = lr.get();
    const CoverShooterBehaviour* cs = coverShooter.get();
    if (!line || !cs) return;
    const grit::SceneObject& from = gun ? *gun.get() : object();
    line->startColor = shootMaterial;
    line->endColor = shootMaterial;
    // Both ends are raised by fixed amounts: a gun at height 1 starts the line at 1.2, and a hit
    // point at height 0 ends it at 1.2.
    line->positions = {from.position() + Vec3{0, 0.2f, 0}, cs->hitPoint + Vec3{0, 1.2f, 0}};
    line->setEnabled(true);
    // A second shot within 0.2 s drops the earlier booking, which would otherwise hide the new
    // line too soon.
    cancelCalls("HideLine");
    callLater("HideLine", kLineTime);
}

void Shoot::HideLine() {
    if (grit::render::LineRenderer* line = lr.get()) line->setEnabled(false);
}

void Shoot::reflect(grit::TypeBuilder<Shoot>& t) {
    t.field("lr", &Shoot::lr)
        .field("vigil", &Shoot::vigil)
        .field("coverShooter", &Shoot::coverShooter)
        .field("gun", &Shoot::gun)
        .field("shootMaterial", &Shoot::shootMaterial)
        .field("gunShot", &Shoot::gunShot)
        .method("ShootTarget", &Shoot::ShootTarget)
        .method("HideLine", &Shoot::HideLine);
}

}  // namespace game
