#pragma once
// The run's one audio player: a music channel playing one clip at a time and two effect
// channels whose clips play over each other. The first manager lives for the whole run; a copy
// in a scene loaded later removes itself. Its operations are bound to UI and scene events.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class SoundManager : public grit::Component {
  public:
    static inline grit::Ref<SoundManager> instance;

    grit::Ref<grit::AudioSource> musicSource;
    grit::Ref<grit::AudioSource> sfxSource;
    grit::Ref<grit::AudioSource> Effects_sfxSource;

    void onCreated() override;

    /// Makes `clip` the music and starts it from the beginning.
    void PlayMusic(grit::AudioClipRef clip);
    /// Plays `clip` once on the effects channel, over what plays there already.
    void PlaySfx(grit::AudioClipRef clip);
    void Effects_PlaySfx(grit::AudioClipRef clip);
    /// The music playing, or an empty path.
    const std::string& musicPlaying() const;

    static void reflect(grit::TypeBuilder<SoundManager>& t) {
        t.field("musicSource", &SoundManager::musicSource)
            .field("sfxSource", &SoundManager::sfxSource)
            .field("Effects_sfxSource", &SoundManager::Effects_sfxSource)
            .method("PlayMusic", &SoundManager::PlayMusic)
            .method("PlaySfx", &SoundManager::PlaySfx)
            .method("Effects_PlaySfx", &SoundManager::Effects_PlaySfx);
    }
};

/// A scene's music: before the first frame the run's SoundManager plays `music`, unless that
/// clip is playing already (the menu loaded again keeps its tune going).
class SceneMusic : public grit::Component {
  public:
    grit::AudioClipRef music;

    void onFirstFrame() override;

    static void reflect(grit::TypeBuilder<SceneMusic>& t) { t.field("music", &SceneMusic::music); }
};

}  // namespace game
