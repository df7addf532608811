/*
 * Picks clips by occasion and loads the lists from a JSON file. Both forms of GetAudio go through
 * GetAudios, and load fills the fields that reflect names, so a new list needs an enum value, a
 * case and a field entry. A lookup with nothing to give returns a shared empty clip, while a
 * failed load returns null.
 */
#include "game/ai/audio_scriptable.h"

#include <nlohmann/json.hpp>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace game {

// The strings are the list names a voice-set file uses, so changing one cuts off files already
// written.
void AudioScriptable::reflect(grit::StructFields<AudioScriptable>& s) {
    s.field("normalState", &AudioScriptable::normalState)
        .field("alertState", &AudioScriptable::alertState)
        .field("surprisedState", &AudioScriptable::surprisedState)
        .field("attacks", &AudioScriptable::attacks)
        .field("attackIdle", &AudioScriptable::attackIdle)
        .field("returningToNormalState", &AudioScriptable::returningToNormalState)
        .field("distracted", &AudioScriptable::distracted)
        .field("distractionCheckLocation", &AudioScriptable::distractionCheckLocation)
        .field("hit", &AudioScriptable::hit)
        .field("death", &AudioScriptable::death)
        .field("alertTags", &AudioScriptable::alertTags);
}

const std::vector<grit::AudioClipRef>& AudioScriptable::GetAudios(AudioType t) const {
    // Static because a reference to it is returned; a plain local would be gone before the caller
    // read it.
    static const std::vector<grit::AudioClipRef> kNone;
    switch (t) {
        case AudioType::NormalState:
            return normalState;
        case AudioType::AlertState:
            return alertState;
        case AudioType::SurprisedState:
            return surprisedState;
        case AudioType::Attacks:
            return attacks;
        case AudioType::AttackIdle:
            return attackIdle;
        case AudioType::ReturningToNormalState:
            return returningToNormalState;
        case AudioType::Distracted:
            return distracted;
        case AudioType::DistractionCheckLocation:
            return distractionCheckLocation;
        case AudioType::Hit:
            return hit;
        case AudioType::Death:
            return death;
        case AudioType::AlertTags:
            return alertTags;
    }
    // Reached only by a value outside the enum, such as a stray integer cast to AudioType.
    return kNone;
}

namespace {
// What an empty slot hands out (by reference: a voice picked every few frames copies nothing).
const grit::AudioClipRef kNoClip;
}  // namespace

// The upper bound of the draw is exclusive: three clips give index 0, 1 or 2. An empty list has no
// valid index and returns before the draw. The reference points into this set's own list, so it
// must not outlive the set.
const grit::AudioClipRef& AudioScriptable::GetAudio(AudioType t, grit::Random& random) const {
    const auto& list = GetAudios(t);
    if (list.empty()) return kNoClip;
    return list[static_cast<size_t>(random.range(0, static_cast<int>(list.size())))];
}

// A negative index is treated like one past the end: with three clips, both -1 and 3 give the
// empty clip.
const grit::AudioClipRef& AudioScriptable::GetAudio(AudioType t, int index) const {
    const auto& list = GetAudios(t);
    if (index < 0 || index >= static_cast<int>(list.size())) return kNoClip;
    return list[static_cast<size_t>(index)];
}

// Works in three stages: read, parse, decode. The set is returned only after the last succeeds, so
// a caller does not get a half-filled one.
std::shared_ptr<AudioScriptable> AudioScriptable::load(grit::Engine& engine,
                                                       const std::string& path) {
    auto* content = engine.service<grit::ContentLibrary>();
    std::string error;
    std::optional<std::string> text;
    // Without a content library both text and error stay empty, and the warning carries the path
    // alone.
    if (content) text = content->readText(path, &error);
    if (!text) {
        grit::log::warning("Voice set " + path + " cannot be read" +
                           (error.empty() ? std::string() : ": " + error));
        return nullptr;
    }
    std::optional<nlohmann::json> j = grit::parseJsonBounded(*text, path, error);
    auto out = std::make_shared<AudioScriptable>();
    grit::FieldContext ctx;
    // The parser reports through error and the decoder through ctx.error; copying the first lets
    // one warning serve both. The test below checks j before dereferencing it, so a failed parse
    // is not decoded.
    if (!j) ctx.error = error;
    if (!j || !grit::FieldCodec<AudioScriptable>::decode(*j, *out, ctx)) {
        grit::log::warning("Voice set " + path + " is malformed" +
                           (ctx.error.empty() ? std::string() : ": " + ctx.error));
        return nullptr;
    }
    return out;
}

}  // namespace game
