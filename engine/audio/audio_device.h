#pragma once
// Where voices play: OpenAL Soft when a sound device opens, otherwise a null device that
// plays nothing but keeps time, so "is playing" stays honest headless.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math/vec.h"

namespace grit {

using VoiceId = uint32_t;

struct VoiceParams {
    float gain = 1;
    /// Playback rate; clamped to [0.01, 10].
    float pitch = 1;
    bool loop = false;
    /// Positioned in the world (else played flat, as music and UI sounds are).
    bool spatial = false;
    Vec3 position;
    float minDistance = 1;
    float maxDistance = 50;
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual bool isNull() const = 0;
    /// Starts a voice from the beginning of `clip`; 0 when no voice could be had.
    virtual VoiceId start(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p) = 0;
    virtual void update(VoiceId id, const VoiceParams& p) = 0;
    virtual void setPaused(VoiceId id, bool paused) = 0;
    /// Stops and frees the voice.
    virtual void stop(VoiceId id) = 0;
    /// Sounding now: started, not at its end, not paused.
    virtual bool playing(VoiceId id) const = 0;
    /// Reached its end (never for a looping voice) or was never valid.
    virtual bool finished(VoiceId id) const = 0;
    /// Seconds into the clip.
    virtual double position(VoiceId id) const = 0;
    virtual void setListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    /// Moves time on by `dt` real seconds (the null device counts; OpenAL runs by itself).
    virtual void advance(double dt) = 0;
    virtual size_t voiceCount() const = 0;
};

/// Plays nothing; each voice moves through its clip at its pitch as time is advanced.
class NullAudioDevice : public AudioDevice {
  public:
    bool isNull() const override { return true; }
    VoiceId start(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p) override;
    void update(VoiceId id, const VoiceParams& p) override;
    void setPaused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override;
    bool playing(VoiceId id) const override;
    bool finished(VoiceId id) const override;
    double position(VoiceId id) const override;
    void setListener(Vec3, Vec3, Vec3) override {}
    void advance(double dt) override;
    size_t voiceCount() const override { return voices_.size(); }
    /// What the voice was last told (null when it does not exist).
    const VoiceParams* params(VoiceId id) const;

  private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double position = 0;
        bool paused = false;
        bool done = false;
    };
    std::unordered_map<VoiceId, Voice> voices_;
    /// Nodes of stopped voices, reused by the next starts (a fight starts voices every frame).
    std::vector<std::unordered_map<VoiceId, Voice>::node_type> spare_;
    VoiceId next_ = 1;
};

/// The OpenAL Soft device, or null when none can be opened (logged).
std::unique_ptr<AudioDevice> openOpenAlDevice();

float clampPitch(float pitch);

}  // namespace grit
