// Sound files come with downloaded bundles: the WAV reader and the Ogg decoder must take any
// bytes without crashing, and whatever they accept must be a well-formed clip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/audio/audio_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int which = 0; which < 2; ++which) {
        grit::AudioClip clip;
        std::string error;
        bool ok =
            which == 0 ? grit::parseWav(bytes, clip, error) : grit::decodeOgg(bytes, clip, error);
        if (ok) {
            if (clip.channels < 1 || clip.channels > 2) std::abort();
            if (clip.samples.size() % clip.channels != 0) std::abort();
            if (clip.sampleRate <= 0) std::abort();
        } else if (error.empty()) {
            std::abort();  // a refusal always says why
        }
    }
    return 0;
}
