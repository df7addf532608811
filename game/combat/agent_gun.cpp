/*
 * Turns each Fire call into one scattered projectile with its flash and sound. Fire picks an aim
 * point, turns the line from the muzzle to it by a random angle, and has the content library make
 * the round in that pose; the Bullet on the round is then told who fired it. The parts are looked
 * up once, by the first frame or by a Fire that comes before it. An empty template or clip drops
 * just its own effect.
 */
#include "game/combat/agent_gun.h"

#include <cmath>

#include "engine/assets/content_library.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/math/math.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/combat/bullet.h"
#include "game/common/descendants.h"

namespace game {

using grit::Quat;
using grit::SceneObject;
using grit::Vec3;

void AgentGun::onFirstFrame() {
    findParts();
}

void AgentGun::findParts() {
    if (found_) return;
    // Set before the lookup, so a single audio source is added, and a muzzle not found now is not
    // searched for again.
    found_ = true;
    if (!coverShooter) coverShooter = object().getComponent<CoverShooterBehaviour>();
    if (!muzzle) muzzle = findDescendant(object(), "Muzzle");
    // A source of its own at the muzzle: the agent's voice source is busy with its clips, and
    // the shot is heard from where it was fired.
    SceneObject& at = muzzle ? *muzzle.get() : object();
    grit::AudioSource& src = at.addComponent<grit::AudioSource>();
    src.playOnEnable = false;
    src.spatialBlend = 1;
    src.minDistance = 2;
    src.maxDistance = 60;
    audio_ = &src;
}

void AgentGun::Fire() {
    findParts();
    grit::Engine& e = engine();
    grit::ContentLibrary* lib = e.service<grit::ContentLibrary>();
    const SceneObject& from = muzzle ? *muzzle.get() : object();
    const Vec3 start = from.position();

    // Fallback when neither source below has a target: 10 units from the muzzle along the agent's
    // own forward, not the muzzle's.
    Vec3 aim = from.position() + object().forward() * 10.0f;
    // A hit point at the origin counts as no point. aimHeight raises this point only; the
    // enemyColPoint below is used as it stands.
    if (const CoverShooterBehaviour* cs = coverShooter.get();
        cs && !grit::samePoint(cs->hitPoint, Vec3::zero()))
        aim = cs->hitPoint + Vec3{0, aimHeight, 0};
    else if (const VigilAI* ai = object().getComponent<VigilAI>(); ai && ai->enemyToAttack)
        aim = ai->enemyColPoint;
    lastAim_ = aim;
    Vec3 dir = aim - start;
    // With the aim point within 0.0001 units of the muzzle there is no usable direction to
    // normalize.
    if (dir.lengthSquared() < 1e-8f) dir = object().forward();
    // Scatter: a random turn of up to `spread` degrees about an axis across the line of fire.
    grit::Random& random = e.random();
    const Quat look = Quat::lookRotation(dir.normalized());
    const float around = random.range(0.0f, 360.0f);
    // The square root spreads rounds evenly over the cone's cross-section; a plain random value
    // would crowd them at the centre. With spread 3, a draw of 0.25 gives 1.5 degrees.
    const float off = spread * std::sqrt(random.value());
    // Applied right to left: tilt off the axis, roll that tilt around the line of fire, then face
    // the target. With the last two swapped, the roll would only spin the round about its own axis
    // and each shot would stray to the same side.
    const Quat scatter = look * Quat::euler(0, 0, around) * Quat::euler(off, 0, 0);
    ++rounds_;

    if (lib && !bulletTemplate.empty())
        if (SceneObject* round = lib->instantiate(bulletTemplate, start, scatter)) {
            if (Bullet* b = round->getComponent<Bullet>()) b->shooter = &object();
            e.destroy(*round, bulletLifetime);
        }
    // The flash uses the unscattered direction, so it stays in line with the aim.
    if (lib && !muzzleFlashTemplate.empty())
        if (SceneObject* flash = lib->instantiate(muzzleFlashTemplate, start, look))
            e.destroy(*flash, 0.08);
    if (grit::AudioSource* src = audio_.get(); src && !shootAudio.empty()) {
        src->pitch = random.range(0.92f, 1.08f);
        src->playOneShot(shootAudio);
    }
}

void AgentGun::reflect(grit::TypeBuilder<AgentGun>& t) {
    using G = AgentGun;
    t.field("coverShooter", &G::coverShooter)
        .field("muzzle", &G::muzzle)
        .field("bulletTemplate", &G::bulletTemplate)
        .field("muzzleFlashTemplate", &G::muzzleFlashTemplate)
        .field("shootAudio", &G::shootAudio)
        .field("spread", &G::spread)
        .field("aimHeight", &G::aimHeight)
        .field("bulletLifetime", &G::bulletLifetime)
        .method("Fire", &G::Fire);
}

}  // namespace game
