#pragma once
// Voice lines of the state behaviours: a clip of one occasion from the agent's voice set.
#include "game/ai/audio_scriptable.h"

namespace game {

class VigilAI;

namespace behaviour_voice {

/// Plays a random clip of `type`; the clip's length in seconds, or a negative number when
/// nothing played (no voice set, which the agent reports, or an empty list).
double playRandom(VigilAI& ai, AudioScriptable::AudioType type);
/// Plays clip `index` of `type`; as above.
double playAt(VigilAI& ai, AudioScriptable::AudioType type, int index);

}  // namespace behaviour_voice
}  // namespace game
