/*
 * Tests the attack flag, the tag and the source at the moment of entry; an entry while the sound
 * is still playing does not restart it.
 */
#include "game/ai/demo/play_hit_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/ai/demo/flag_attack.h"

namespace game {

void PlayHitSound::onTriggerEnter(grit::Collider& other) {
    const FlagAttack* f = flagAttack.get();
    grit::AudioSource* s = hitSound.get();
    if (!f || !s || !other.object().compareTag("Player")) return;
    if (f->attacking && !s->isPlaying()) s->play();
}

}  // namespace game
