/*
 * Keeps one sound player alive across scene loads and routes clips to its audio sources. A scene's
 * music component asks that player what is playing and hands over its own clip only when the path
 * differs.
 */
#include "game/flow/sound_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

void SoundManager::onCreated() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        // The copy returns before keepAcrossLoads, so only the registered instance is kept.
        engine().destroy(object());
        return;
    }
    object().keepAcrossLoads();
}

void SoundManager::PlayMusic(grit::AudioClipRef clip) {
    grit::AudioSource* music = musicSource.get();
    if (!music) return;
    music->clip = std::move(clip);
    music->play();
}

void SoundManager::PlaySfx(grit::AudioClipRef clip) {
    if (grit::AudioSource* s = sfxSource.get()) s->playOneShot(clip);
}

void SoundManager::Effects_PlaySfx(grit::AudioClipRef clip) {
    if (grit::AudioSource* s = Effects_sfxSource.get()) s->playOneShot(clip);
}

const std::string& SoundManager::musicPlaying() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    const grit::AudioSource* music = musicSource.get();
    return music && music->isPlaying() ? music->clip.path : none;
}

void SceneMusic::onFirstFrame() {
    SoundManager* sounds = SoundManager::instance.get();
    if (!sounds) {
        grit::log::warning("Scene music " + music.path + " has no SoundManager to play it");
        return;
    }
    if (sounds->musicPlaying() != music.path) sounds->PlayMusic(music);
}

}  // namespace game
