#pragma once
// The voice set an enemy agent plays from: eleven clip lists, one per occasion. A content file
// (a record of these lists) shared by every agent that names it.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/field_codec.h"

namespace grit {
class Engine;
class Random;
}  // namespace grit

namespace game {

class AudioScriptable {
  public:
    enum class AudioType : int32_t {
        NormalState = 0,
        AlertState = 1,
        SurprisedState = 2,
        Attacks = 3,
        AttackIdle = 4,
        ReturningToNormalState = 5,
        Distracted = 6,
        DistractionCheckLocation = 7,
        Hit = 8,
        Death = 9,
        AlertTags = 10,
    };
    static constexpr int kTypeCount = 11;

    std::vector<grit::AudioClipRef> normalState, alertState, surprisedState, attacks, attackIdle,
        returningToNormalState, distracted, distractionCheckLocation, hit, death, alertTags;

    /// A random clip of the list; an empty ref when the list or the slot is empty.
    const grit::AudioClipRef& GetAudio(AudioType t, grit::Random& random) const;
    /// The clip at `index`; empty beyond the end or for an empty slot.
    const grit::AudioClipRef& GetAudio(AudioType t, int index) const;
    const std::vector<grit::AudioClipRef>& GetAudios(AudioType t) const;

    /// Reads a voice-set file through the engine's content library; null (with a warning naming
    /// the file) when it is missing or malformed.
    static std::shared_ptr<AudioScriptable> load(grit::Engine& engine, const std::string& path);

    static void reflect(grit::StructFields<AudioScriptable>& s);
};

}  // namespace game
