// The audio source component: its clip, one-shots and spatial settings.
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace grit {

// Turns a component's clip, volume, pitch and position into voices on the audio device and keeps
// those voices up to date. play and playOneShot resolve a clip through the audio system, build
// settings with params and hold on to the returned voice id, where 0 means no voice. The audio
// system then calls sync on its registered sources, which refreshes running voices and frees
// finished ones. Enabling registers the source; disabling silences it and takes it off the list.
AudioSystem* AudioSource::audio() const {
    return engine().system<AudioSystem>();
}

VoiceParams AudioSource::params(AudioSystem& audio, float scale) const {
    VoiceParams p;
    // The volumes multiply: volume 0.5, scale 0.5, channel 0.8 and master 0.5 give a gain of 0.1.
    // A negative volume counts as silence.
    p.gain = std::max(0.0f, volume * scale) * audio.channelVolume(channel) * audio.masterVolume();
    p.pitch = clampPitch(pitch);
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    p.spatial = blend > 0;
    if (p.spatial) {
        // Part-way blends pull the sound towards the listener: less panning, less fade.
        Vec3 l = audio.listenerPosition();
        // With the listener at x = 0, the object at x = 10 and a blend of 0.5, the voice sits at x
        // = 5.
        p.position = l + (object().position() - l) * blend;
    }
    return p;
}

void AudioSource::play() {
    AudioSystem* a = audio();
    if (!a || !isLive()) return;
    AudioDevice& d = a->device();
    // The old voice must be stopped while its id is still known. Clearing main_ before resolving
    // means a clip that cannot be resolved leaves no stale id behind.
    if (main_) d.stop(main_);
    main_ = 0;
    auto c = a->resolve(clip);
    if (!c) return;
    VoiceParams p = params(*a, 1);
    p.loop = loop;
    main_ = d.start(c, p);
    paused_ = false;
    // One-shots held by an earlier pause must resume here: paused_ is now false, so a later
    // unpause would return early and leave them stuck.
    for (const Shot& s : oneShots_)
        d.setPaused(s.voice, false);
}

void AudioSource::playOneShot(const AudioClipRef& c) {
    playOneShot(c, 1);
}

void AudioSource::playOneShot(const AudioClipRef& ref, float volumeScale) {
    AudioSystem* a = audio();
    if (!a || !isLive()) return;
    auto c = a->resolve(ref);
    if (!c) return;
    VoiceParams p = params(*a, volumeScale);
    p.loop = false;
    // The scale is stored with the voice because sync works out the gain afresh. A 0 id is not
    // stored.
    if (VoiceId v = a->device().start(c, p)) oneShots_.push_back({v, volumeScale});
}

void AudioSource::stop() {
    AudioSystem* a = audio();
    if (!a) {
        main_ = 0;
        oneShots_.clear();
        return;
    }
    AudioDevice& d = a->device();
    if (main_) d.stop(main_);
    main_ = 0;
    for (const Shot& s : oneShots_)
        d.stop(s.voice);
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::pause() {
    AudioSystem* a = audio();
    if (!a) return;
    paused_ = true;
    if (main_) a->device().setPaused(main_, true);
    for (const Shot& s : oneShots_)
        a->device().setPaused(s.voice, true);
}

void AudioSource::unpause() {
    AudioSystem* a = audio();
    if (!a || !paused_) return;
    paused_ = false;
    if (main_) a->device().setPaused(main_, false);
    for (const Shot& s : oneShots_)
        a->device().setPaused(s.voice, false);
}

bool AudioSource::isPlaying() const {
    AudioSystem* a = audio();
    if (!a || paused_) return false;
    const AudioDevice& d = a->device();
    if (main_ && d.playing(main_)) return true;
    for (const Shot& s : oneShots_)
        if (d.playing(s.voice)) return true;
    return false;
}

double AudioSource::time() const {
    AudioSystem* a = audio();
    return a && main_ ? a->device().position(main_) : 0;
}

void AudioSource::sync(AudioSystem& a) {
    AudioDevice& d = a.device();
    if (main_) {
        if (d.finished(main_)) {
            // The device keeps a finished voice until it is told to stop it. Clearing main_ also
            // makes time return 0 again.
            d.stop(main_);
            main_ = 0;
        } else {
            VoiceParams p = params(a, 1);
            p.loop = loop;
            d.update(main_, p);
        }
    }
    std::erase_if(oneShots_, [&](const Shot& s) {
        if (d.finished(s.voice)) {
            d.stop(s.voice);
            return true;
        }
        // params leaves loop at false, so a one-shot ends even when the source's main clip loops.
        d.update(s.voice, params(a, s.scale));
        return false;
    });
}

void AudioSource::onEnabled() {
    AudioSystem* a = audio();
    if (!a) return;
    a->addSource(*this);
    if (playOnEnable) play();
}

void AudioSource::onDisabled() {
    // A switched-off source falls silent, as its object no longer exists for the player.
    stop();
    if (AudioSystem* a = audio()) a->removeSource(*this);
}

void AudioSource::onDestroyed() {
    stop();
}

// playOneShot is overloaded, so the cast picks the one-argument form for calls by name.
void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .field("channel", &AudioSource::channel)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop)
        .method("Pause", &AudioSource::pause)
        .method("UnPause", &AudioSource::unpause)
        .method("PlayOneShot",
                static_cast<void (AudioSource::*)(const AudioClipRef&)>(&AudioSource::playOneShot));
}

void AudioListener::onEnabled() {
    if (auto* a = engine().system<AudioSystem>()) a->addListener(*this);
}

void AudioListener::onDisabled() {
    if (auto* a = engine().system<AudioSystem>()) a->removeListener(*this);
}

void registerAudioTypes(TypeRegistry& types) {
    types.add<AudioSource>("AudioSource");
    types.add<AudioListener>("AudioListener");
}

}  // namespace grit
