// The OpenAL Soft backend. Our world is left-handed (z forward); OpenAL's is right-handed, so
// z is negated on the way in.
#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace grit {

namespace {

// Plays voices through OpenAL, with one source per voice and one buffer per clip, shared by the
// voices that play it. start uploads the clip on first use, applies the settings and plays; update
// applies them again, and stop deletes the source. Calls that touch OpenAL first make this
// device's context current. Playback state is asked of OpenAL when needed, not tracked here.
// Buffers stay until the device is destroyed.
constexpr size_t kMaxVoices = 64;

class OpenAlDevice : public AudioDevice {
  public:
    // Takes over both handles: the destructor destroys the context and closes the device.
    OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
    ~OpenAlDevice() override {
        bind();
        // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
        // source. The context is then released before it is destroyed, and the device is closed
        // last.
        for (auto& [id, v] : voices_)
            alDeleteSources(1, &v.source);
        for (auto& [clip, b] : buffers_)
            alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    bool isNull() const override { return false; }

    VoiceId start(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p) override {
        bind();
        if (!clip || clip->frames() == 0) return 0;
        // Finished voices count towards the limit until stop is called for them. The warning is
        // logged once per device, not for each dropped sound.
        if (voices_.size() >= kMaxVoices) {
            if (!warnedFull_) log::warning("Audio: all voices busy; a sound was dropped");
            warnedFull_ = true;
            return 0;
        }
        ALuint buffer = bufferFor(clip);
        if (!buffer) return 0;
        ALuint source = 0;
        // alGetError reports an error kept from earlier calls, so it is cleared here to make the
        // check below speak for alGenSources alone.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        apply(source, p);
        alSourcePlay(source);
        VoiceId id = next_++;
        voices_[id] = {source, clip};
        return id;
    }

    void update(VoiceId id, const VoiceParams& p) override {
        bind();
        if (auto* v = find(id)) apply(v->source, p);
    }

    void setPaused(VoiceId id, bool paused) override {
        bind();
        auto* v = find(id);
        if (!v) return;
        ALint state = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // The state checks matter: alSourcePlay on a source that is already playing starts it
        // again from the beginning, and on a stopped one it would replay the sound.
        if (paused && state == AL_PLAYING) alSourcePause(v->source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v->source);
    }

    void stop(VoiceId id) override {
        bind();
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        voices_.erase(it);
    }

    bool playing(VoiceId id) const override { return state(id) == AL_PLAYING; }
    // A paused voice is not finished, so its owner keeps it. The 0 case is an unknown id, for
    // which state returns 0.
    bool finished(VoiceId id) const override {
        ALint s = state(id);
        return s == AL_STOPPED || s == AL_INITIAL || s == 0;
    }
    double position(VoiceId id) const override {
        bind();
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        ALfloat secs = 0;
        alGetSourcef(it->second.source, AL_SEC_OFFSET, &secs);
        return secs;
    }

    void setListener(Vec3 position, Vec3 forward, Vec3 up) override {
        bind();
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        // OpenAL expects the forward vector first and then the up vector, in one array of six.
        ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
        listener_ = position;
    }

    // OpenAL plays on its own clock, so there is no time to move on here.
    void advance(double) override {}
    size_t voiceCount() const override { return voices_.size(); }

  private:
    struct Voice {
        ALuint source;
        std::shared_ptr<const AudioClip> clip;
    };
    struct Buffer {
        ALuint buffer;
        std::shared_ptr<const AudioClip> clip;  // keeps the key alive
    };

    // Several devices may be open (tests): calls go to this one's context.
    void bind() const {
        // The current context is shared by the whole process, so another device may have changed
        // it since the last call.
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }
    Voice* find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    ALint state(VoiceId id) const {
        bind();
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        ALint s = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &s);
        return s;
    }

    // Uploads a clip once and returns the same buffer for later voices; 0 means the upload failed.
    // A failure is not cached, so the next start tries again.
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) return it->second.buffer;
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(b, format, clip->samples.data(),
                     static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)),
                     clip->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            log::error("Audio: cannot upload clip '" + clip->name + "'");
            alDeleteBuffers(1, &b);
            return 0;
        }
        // Buffers are keyed by the clip's address. Holding the clip here stops that address from
        // being reused by a different clip, which would then play the wrong sound.
        buffers_[clip.get()] = {b, clip};
        return b;
    }

    static void apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, p.gain < 0 ? 0 : p.gain);
        alSourcef(s, AL_PITCH, clampPitch(p.pitch));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // A voice can change between positioned and flat from one update to the next, so each
        // branch sets both the relative flag and the position.
        if (p.spatial) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
            // A reference distance of 0 or less is replaced by 1. The maximum is kept above the
            // minimum: 10 and 5 become 10 and 11.
            alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance > 0 ? p.minDistance : 1);
            alSourcef(s, AL_MAX_DISTANCE,
                      p.maxDistance > p.minDistance ? p.maxDistance : p.minDistance + 1);
        } else {
            // A position of zero relative to the listener puts the sound at the listener, so it
            // neither pans nor fades with distance.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    VoiceId next_ = 1;
    Vec3 listener_;
    bool warnedFull_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> openOpenAlDevice() {
    // A null name asks for the default sound device.
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Whatever was already opened is given back before returning null, the context before its
    // device.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // The distance model belongs to the current context, so it is set after that context is made
    // current. With the default rolloff, gain is reference distance over distance: at a reference
    // of 1, a sound 10 away plays at 0.1. Past the maximum distance it gets no quieter.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::make_unique<OpenAlDevice>(device, context);
}

}  // namespace grit
