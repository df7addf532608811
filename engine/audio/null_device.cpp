// The silent audio device: keeps time and voice state without sound.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"

namespace grit {

// Simulates playback by moving a position through each clip as advance is called, so voices end,
// loop and pause without any sound. A voice that reaches its end stays in the map, marked done,
// until stop removes it. Stopped map nodes go to a spare list that start draws from before
// allocating new ones.
float clampPitch(float pitch) {
    if (!std::isfinite(pitch)) return 1;
    return std::clamp(pitch, 0.01f, 10.0f);
}

VoiceId NullAudioDevice::start(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p) {
    if (!clip) return 0;
    VoiceId id = next_++;
    // On wrap-around 0 is skipped, since it means "no voice".
    if (next_ == 0) next_ = 1;
    Voice v;
    v.clip = clip;
    v.params = p;
    // A clip without frames is finished from the start, yet still gets an id.
    v.done = clip->frames() == 0;
    if (spare_.empty()) {
        voices_.emplace(id, std::move(v));
    } else {
        auto node = std::move(spare_.back());
        spare_.pop_back();
        // A map node's key can be changed only while it is out of the map.
        node.key() = id;
        node.mapped() = std::move(v);
        voices_.insert(std::move(node));
    }
    return id;
}

void NullAudioDevice::stop(VoiceId id) {
    auto node = voices_.extract(id);
    if (!node) return;
    // Without this a spare node would keep its clip in memory.
    node.mapped().clip.reset();
    spare_.push_back(std::move(node));
}

void NullAudioDevice::update(VoiceId id, const VoiceParams& p) {
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.params = p;
}

void NullAudioDevice::setPaused(VoiceId id, bool paused) {
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.paused = paused;
}

bool NullAudioDevice::playing(VoiceId id) const {
    auto it = voices_.find(id);
    return it != voices_.end() && !it->second.done && !it->second.paused;
}

bool NullAudioDevice::finished(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() || it->second.done;
}

double NullAudioDevice::position(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : it->second.position;
}

const VoiceParams* NullAudioDevice::params(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second.params;
}

void NullAudioDevice::advance(double dt) {
    // Written this way round so that NaN is rejected too.
    if (!(dt > 0)) return;
    for (auto& [id, v] : voices_) {
        if (v.done || v.paused) continue;
        double length = v.clip->length();
        v.position += dt * clampPitch(v.params.pitch);
        // The margin absorbs rounding: ten steps of 0.1 add up to slightly less than 1.
        if (v.position + 1e-9 >= length) {
            // For a 2 second clip, a position of 3 wraps to 1 when looping and otherwise stops at
            // 2. The length check avoids fmod by zero, which gives NaN.
            if (v.params.loop && length > 0)
                v.position = std::fmod(v.position, length);
            else {
                v.position = length;
                v.done = true;
            }
        }
    }
}

}  // namespace grit
