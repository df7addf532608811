// The audio system: the device, the clip cache, volumes, and the voices of live sources.
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/content_library.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/platform/kv_store.h"

namespace grit {

namespace {
// Loads and caches clips, holds the volumes, and drives the device through each frame. beginFrame
// binds the key-value store if one has appeared, syncs the sources and then moves device time on;
// endFrame syncs once more. A sync settles the listener position first and then lets each source
// push its settings, which read that position and the volumes held here. Components add and remove
// themselves from the lists, and dead references are dropped at the next sync.
float clampVolume(float v) {
    // std::clamp would let NaN through, so a non-finite value becomes full volume instead.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
}  // namespace

AudioSystem::AudioSystem(AudioConfig config)
    : root_(config.contentRoot.empty() ? defaultContentRoot() : std::move(config.contentRoot)),
      memory_(std::move(config.memory)) {
    if (!config.nullDevice) {
        device_ = openOpenAlDevice();
        if (!device_) log::info("Audio: no sound device could be opened; sounds play silently");
    }
    // Covers both a requested null device and a failed open, so device_ is set from here on and
    // device() can dereference it.
    if (!device_) device_ = std::make_unique<NullAudioDevice>();
}

AudioSystem::AudioSystem(AudioConfig config, std::unique_ptr<AudioDevice> device)
    : root_(config.contentRoot.empty() ? defaultContentRoot() : std::move(config.contentRoot)),
      memory_(std::move(config.memory)),
      device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<NullAudioDevice>();
}

// The engine destroys every object before its systems, so no source outlives this.
AudioSystem::~AudioSystem() = default;

// A failed load is cached just like a good one, so a bad path is tried and logged once and later
// calls get the same silent clip.
std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& path) {
    auto it = clips_.find(path);
    if (it != clips_.end()) return it->second;
    auto c = std::make_shared<AudioClip>();
    std::string error;
    // Clip paths come from content (downloaded scenes too): they stay inside the folder.
    const std::string* held = memory_ ? memory_(path) : nullptr;
    // A clip held in memory needs no folder lookup. An empty result from resolving skips the file
    // load and counts as a failure.
    std::string full = held ? path : files::resolveContentPath(root_, path, &error);
    const bool loaded =
        held ? decodeClip(*held, path, *c, error) : !full.empty() && loadClipFile(full, *c, error);
    // The clip is reset to a blank one so that nothing a failed decode wrote into it survives in
    // the placeholder.
    if (!loaded) {
        log::error("Audio: cannot load clip '" + path + "': " + error);
        *c = AudioClip{};
        c->name = path;
        c->placeholder = true;
    }
    c->name = path;
    return clips_.emplace(path, std::move(c)).first->second;
}

std::shared_ptr<const AudioClip> AudioSystem::resolve(const AudioClipRef& ref) {
    // A clip made in code wins over the path and bypasses the cache.
    if (ref.clip) return ref.clip;
    if (ref.path.empty()) return nullptr;
    return clip(ref.path);
}

void AudioSystem::setMasterVolume(float v) {
    master_ = clampVolume(v);
    saveVolumes();
}

void AudioSystem::setChannelVolume(AudioChannel c, float v) {
    (c == AudioChannel::Music ? music_ : effects_) = clampVolume(v);
    saveVolumes();
}

void AudioSystem::bindStore(KeyValueStore* store) {
    // An explicit call, even with null, ends the automatic binding in beginFrame.
    autoStore_ = false;
    store_ = store;
    if (!store_) return;
    auto read = [&](const char* key) {
        // A stored 80 reads back as 0.8; a stored 250 is clamped to 1.
        return store_->hasKey(key) ? clampVolume(store_->getInt(key) / 100.0f) : 1.0f;
    };
    master_ = read(kMasterKey);
    music_ = read(kMusicKey);
    effects_ = read(kEffectsKey);
}

// Rounding loses detail across a reload: a volume of 0.334 is stored as 33 and comes back as 0.33.
void AudioSystem::saveVolumes() {
    if (!store_) return;
    // Whole percent: the store holds integers, and a slider needs no finer steps.
    store_->setInt(kMasterKey, static_cast<int32_t>(std::lround(master_ * 100)));
    store_->setInt(kMusicKey, static_cast<int32_t>(std::lround(music_ * 100)));
    store_->setInt(kEffectsKey, static_cast<int32_t>(std::lround(effects_ * 100)));
}

void AudioSystem::addSource(AudioSource& s) {
    // A source listed twice would be synced twice in each pass.
    for (const auto& r : sources_)
        if (r.get() == &s) return;
    sources_.emplace_back(&s);
}

void AudioSystem::removeSource(AudioSource& s) {
    std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.get() == &s; });
}

void AudioSystem::addListener(AudioListener& l) {
    listeners_.emplace_back(&l);
}

void AudioSystem::removeListener(AudioListener& l) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.get() == &l; });
}

void AudioSystem::beginFrame(Engine& engine) {
    // bindStore clears autoStore_, so this lookup stops once a store has been found.
    if (autoStore_)
        if (auto* store = engine.service<KeyValueStore>()) bindStore(store);
    // Changes made between frames (volume, pitch) count for the time that passes now.
    syncSources();
    // Sound runs on real time: a pause of the game does not stretch it.
    device_->advance(engine.time().unscaledDeltaTime);
}

void AudioSystem::syncSources() {
    std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r; });
    // This has to be settled before the sources sync, because their params blend towards it. With
    // no live listener it stays at the origin.
    listenerPos_ = {};
    for (const auto& r : listeners_) {
        AudioListener* l = r.get();
        // Listeners are tried in the order they were added, and the first live one ends the
        // search.
        if (!l->isLive()) continue;
        SceneObject& o = l->object();
        listenerPos_ = o.position();
        device_->setListener(o.position(), o.forward(), o.up());
        break;
    }
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    for (const auto& r : sources_)
        r->sync(*this);
}

// This second sync sends on changes made since beginFrame without waiting for the next frame.
void AudioSystem::endFrame(Engine&) {
    syncSources();
}

AudioSystem& installAudio(Engine& engine, AudioConfig config) {
    registerAudioTypes(engine.types());
    // On a later call the existing system is returned and `config` is ignored.
    if (AudioSystem* s = engine.system<AudioSystem>()) return *s;
    if (auto* content = engine.service<ContentLibrary>()) {
        if (config.contentRoot.empty()) config.contentRoot = content->root();
        // The callback captures the library by raw pointer, so the library has to exist for as
        // long as clips are loaded.
        if (!config.memory)
            config.memory = [content](const std::string& p) { return content->memoryFile(p); };
    }
    return engine.addSystem(std::make_unique<AudioSystem>(std::move(config)));
}

}  // namespace grit
