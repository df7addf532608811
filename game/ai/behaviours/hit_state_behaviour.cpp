/*
 * Holds the agent in its hit reaction and then chooses whom it fights. onFrame consumes the
 * agent's hitRegistered flag, and each new hit restarts _duration, while _gapTimer limits how
 * often the animation restarts. Once hitDuration passes without another hit, FinishHitState turns
 * hitEnemy into the target; resetBehaviour clears that reference and the timers.
 */
#include "game/ai/behaviours/hit_state_behaviour.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/ai/behaviours/behaviour_voice.h"
#include "game/ai/vigil_ai.h"

namespace game {

void HitStateBehaviour::reflect(grit::TypeBuilder<HitStateBehaviour>& t) {
    t.field("hitAnim", &HitStateBehaviour::hitAnim)
        .field("hitAnimT", &HitStateBehaviour::hitAnimT)
        .field("hitDuration", &HitStateBehaviour::hitDuration)
        .field("hitAnimGap", &HitStateBehaviour::hitAnimGap)
        .field("cancelAttackOnHit", &HitStateBehaviour::cancelAttackOnHit)
        .field("playAudio", &HitStateBehaviour::playAudio)
        .method("FinishHitState", &HitStateBehaviour::FinishHitState)
        .method("PlayAudio", &HitStateBehaviour::PlayAudio);
}

void HitStateBehaviour::onFrame() {
    VigilAI* a = ai.get();
    if (!a) return;
    if (a->hitRegistered) {
        a->hitRegistered = false;
        // Zero means the first hit since a reset or finish, which plays at once whatever the gap.
        if (_duration == 0) {
            a->animManager.Play(hitAnim, hitAnimT, true);
        } else if (_gapTimer >= std::min(hitAnimGap, hitDuration)) {
            // With a gap of 0.3, a hit 0.1 s after the first only extends the state, while one at
            // 0.35 s replays the clip. The smaller of the two limits applies, so a gap longer than
            // hitDuration acts as hitDuration.
            a->animManager.Play(hitAnim, hitAnimT, true);
            _gapTimer = 0;
        }
        // Every hit extends the state, replayed or not.
        _duration = 0;
    }
    // Once per stay: further hits do not repeat the sound until resetBehaviour clears the flag.
    if (playAudio && !playedAudio) PlayAudio();
    if (cancelAttackOnHit) a->StopAttack();
    const float dt = engine().time().deltaTime;
    _gapTimer += dt;
    _duration += dt;
    if (_duration >= hitDuration) FinishHitState();
}

void HitStateBehaviour::FinishHitState() {
    VigilAI* a = ai.get();
    _duration = 0;
    _gapTimer = 0;
    if (!a) return;
    grit::SceneObject* hitter = a->hitEnemy.get();
    // Without a hitter, or when the agent hurt itself, there is nobody to turn on.
    if (!hitter || hitter == &a->object()) {
        a->SetEnemy(nullptr, true);
        return;
    }
    a->SetEnemy(hitter, true);
    // An agent holding another target keeps it (the hitter does not replace it): attack that
    // one rather than stand in the hit state for good.
    if (a->state == VigilAI::State::hit && a->enemyToAttack) a->SetState(VigilAI::State::attack);
}

void HitStateBehaviour::PlayAudio() {
    // Set here rather than in onFrame, so a call through reflection also counts as this stay's
    // sound.
    playedAudio = true;
    if (VigilAI* a = ai.get()) behaviour_voice::playRandom(*a, AudioScriptable::AudioType::Hit);
}

void HitStateBehaviour::resetBehaviour() {
    _duration = 0;
    _gapTimer = 0;
    playedAudio = false;
    // Forgotten so that a later hit without a known source is not blamed on this one.
    if (VigilAI* a = ai.get()) a->hitEnemy = nullptr;
}

}  // namespace game
