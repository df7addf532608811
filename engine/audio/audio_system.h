#pragma once
// The audio engine system: owns the device (OpenAL Soft, or the null device headless or when
// no sound card opens), the clip cache, the master volume and the music/effects split (saved
// in the key-value store when one is bound), and keeps every source's voices in step with its
// object once per frame.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/handle.h"
#include "engine/core/memory_content.h"
#include "engine/core/system.h"

namespace grit {

class AudioListener;
class AudioSource;
class KeyValueStore;

/// Which volume slider a source follows.
enum class AudioChannel : int32_t { Effects = 0, Music = 1 };

struct AudioConfig {
    /// Clip paths are relative to this folder; empty: the engine's content library's folder
    /// with installAudio, else GRITLINE_CONTENT or the source tree's content/.
    std::string contentRoot;
    /// Skip OpenAL even when a sound device exists (headless runs, tests).
    bool nullDevice = false;
    /// Clips held in memory, looked at before the folder; empty: the content library's with
    /// installAudio.
    MemoryContent memory;
};

class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(AudioConfig config = {});
    /// Uses the given device (tests).
    AudioSystem(AudioConfig config, std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;

    AudioDevice& device() { return *device_; }
    bool usingNullDevice() const { return device_->isNull(); }

    /// The clip at a content path, loaded once. A missing or broken file is logged once,
    /// naming it, and gives a silent clip.
    std::shared_ptr<const AudioClip> clip(const std::string& path);
    std::shared_ptr<const AudioClip> resolve(const AudioClipRef& ref);

    // Volumes, 0..1.
    float masterVolume() const { return master_; }
    void setMasterVolume(float v);
    float channelVolume(AudioChannel c) const {
        return c == AudioChannel::Music ? music_ : effects_;
    }
    void setChannelVolume(AudioChannel c, float v);
    /// Reads the volumes from the store (absent keys mean full volume) and writes every later
    /// change back. Null unbinds. Without a call, the engine's KeyValueStore service is bound
    /// on the first frame it exists.
    void bindStore(KeyValueStore* store);
    static constexpr const char* kMasterKey = "audio.masterVolume";
    static constexpr const char* kMusicKey = "audio.musicVolume";
    static constexpr const char* kEffectsKey = "audio.effectsVolume";

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;
    /// Pushes every source's volume, pitch and position to the device now.
    void syncSources();

    // Used by the components.
    void addSource(AudioSource& s);
    void removeSource(AudioSource& s);
    void addListener(AudioListener& l);
    void removeListener(AudioListener& l);
    /// Position sources are heard from (the live listener's object, else the origin).
    Vec3 listenerPosition() const { return listenerPos_; }

  private:
    void saveVolumes();

    std::string root_;
    MemoryContent memory_;
    std::unique_ptr<AudioDevice> device_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    KeyValueStore* store_ = nullptr;
    bool autoStore_ = true;
    float master_ = 1, music_ = 1, effects_ = 1;
    Vec3 listenerPos_;
};

/// Registers the audio components and adds the system (once; later calls return the same one).
AudioSystem& installAudio(Engine& engine, AudioConfig config = {});

}  // namespace grit
