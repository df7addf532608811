#pragma once
// A sound emitter on an object: one main clip (play, stop, pause, loop) plus any number of
// one-shots layered over it.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace grit {

class AudioSource : public Component {
  public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    /// 0 plays flat (music, UI); 1 is fully positioned at the object; between blends.
    float spatialBlend = 0;
    /// Start the clip whenever the component is switched on.
    bool playOnEnable = false;
    AudioChannel channel = AudioChannel::Effects;
    /// Full volume within this distance; fades beyond it.
    float minDistance = 1;
    float maxDistance = 50;

    /// Starts the clip from the beginning (replacing the main clip if it was playing).
    void play();
    /// Plays `clip` once over whatever this source plays already.
    void playOneShot(const AudioClipRef& clip);
    void playOneShot(const AudioClipRef& clip, float volumeScale);
    /// Stops the main clip and every one-shot.
    void stop();
    void pause();
    void unpause();
    /// Some voice of this source (main clip or one-shot) is sounding. False while paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// Seconds into the main clip.
    double time() const;
    /// Voices this source holds (main clip plus one-shots).
    size_t voiceCount() const { return (main_ ? 1 : 0) + oneShots_.size(); }

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    /// Pushes volume, pitch and position to the device and frees finished voices.
    void sync(AudioSystem& audio);

    static void reflect(TypeBuilder<AudioSource>& t);

  private:
    struct Shot {
        VoiceId voice;
        float scale;
    };
    VoiceParams params(AudioSystem& audio, float scale) const;
    AudioSystem* audio() const;

    VoiceId main_ = 0;
    std::vector<Shot> oneShots_;
    bool paused_ = false;
};

/// Where sounds are heard from: put it on the camera. The first live one is used.
class AudioListener : public Component {
  public:
    void onEnabled() override;
    void onDisabled() override;
};

/// AudioSource and AudioListener under their scene-file names.
void registerAudioTypes(TypeRegistry& types);

}  // namespace grit
