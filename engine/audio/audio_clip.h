#pragma once
// Decoded sound: 16-bit PCM, mono or stereo. Clips come from WAV files (our own reader) or Ogg
// Vorbis files (libvorbisfile), or are made in code.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection.h"

namespace grit {

struct AudioClip {
    std::string name;
    int channels = 1;
    int sampleRate = 22050;
    std::vector<int16_t> samples;  // interleaved
    /// The file could not be loaded: this is the silent stand-in (no samples).
    bool placeholder = false;

    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    /// Seconds at pitch 1.
    double length() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0;
    }
};

/// Parses a RIFF/WAVE file: PCM 8/16/24/32-bit or 32-bit float, one or two channels. On
/// failure returns false with `error` saying why.
bool parseWav(std::string_view bytes, AudioClip& out, std::string& error);
/// Decodes an Ogg Vorbis file held in memory.
bool decodeOgg(std::string_view bytes, AudioClip& out, std::string& error);
/// Decodes a WAV or Ogg Vorbis file's bytes, by the extension of `path`.
bool decodeClip(std::string_view bytes, const std::string& path, AudioClip& out,
                std::string& error);
/// Reads a clip file by its extension (.wav or .ogg).
bool loadClipFile(const std::string& path, AudioClip& out, std::string& error);

/// A clip as components and scene files name it: a content path (resolved and cached by the
/// audio system), or a clip made in code.
struct AudioClipRef {
    std::string path;
    std::shared_ptr<const AudioClip> clip;

    AudioClipRef() = default;
    AudioClipRef(std::string p) : path(std::move(p)) {}
    AudioClipRef(const char* p) : path(p) {}
    static AudioClipRef of(std::shared_ptr<const AudioClip> c) {
        AudioClipRef r;
        r.clip = std::move(c);
        if (r.clip) r.path = r.clip->name;
        return r;
    }
    bool empty() const { return path.empty() && !clip; }
};

template <>
struct FieldCodec<AudioClipRef> {
    static std::string typeName() { return "audio clip"; }
    static bool decode(const nlohmann::json& j, AudioClipRef& v, FieldContext& ctx) {
        if (j.is_null()) {
            v = {};
            return true;
        }
        if (!j.is_string()) return ctx.fail("expected a clip path, got " + detail::jsonKind(j));
        v = AudioClipRef(j.get<std::string>());
        return true;
    }
    static nlohmann::json encode(const AudioClipRef& v) {
        return v.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(v.path);
    }
};

/// Clips travel as asset arguments of calls by name (button bindings, scene events).
template <>
struct CallArgTraits<AudioClipRef> {
    static constexpr ArgKind kind = ArgKind::Asset;
    static AudioClipRef get(const CallArg& a) { return AudioClipRef(a.s); }
};

}  // namespace grit
