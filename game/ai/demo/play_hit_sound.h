#pragma once
// The sound of an enemy's blow landing: the player entering the fist's volume while the blow is
// under way plays it, once at a time.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/ai/demo/flag_attack.h"

namespace game {

class PlayHitSound : public grit::Component {
  public:
    grit::Ref<grit::AudioSource> hitSound;
    grit::Ref<FlagAttack> flagAttack;

    void onTriggerEnter(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<PlayHitSound>& t) {
        t.field("hitSound", &PlayHitSound::hitSound).field("flagAttack", &PlayHitSound::flagAttack);
    }
};

}  // namespace game
