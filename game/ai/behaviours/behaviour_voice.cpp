/*
 * Asks the agent to play a clip from its voice set and tells the caller how long the line lasts.
 */
#include "game/ai/behaviours/behaviour_voice.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "game/ai/vigil_ai.h"

namespace game::behaviour_voice {

namespace {

// Returns -1 when the agent did not play the clip and 0 when it played but no clip data gives a
// length, so callers must test for negative.
double play(VigilAI& ai, const grit::AudioClipRef& clip) {
    if (!ai.PlayAudio(clip)) return -1;
    grit::AudioSystem* audio = ai.engine().system<grit::AudioSystem>();
    std::shared_ptr<const grit::AudioClip> c = audio ? audio->resolve(clip) : clip.clip;
    return c ? c->length() : 0;
}

}  // namespace

double playRandom(VigilAI& ai, AudioScriptable::AudioType type) {
    // Tested first because voices() is dereferenced below.
    if (ai.IsAudioScriptableEmpty()) return -1;
    return play(ai, ai.voices()->GetAudio(type, ai.engine().random()));
}

double playAt(VigilAI& ai, AudioScriptable::AudioType type, int index) {
    if (ai.IsAudioScriptableEmpty()) return -1;
    return play(ai, ai.voices()->GetAudio(type, index));
}

}  // namespace game::behaviour_voice
