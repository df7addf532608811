#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/kv_store.h"
#include "tests/support/hostile_files.h"
#include "tests/support/manual_clock.h"

using namespace grit;
using grit::test::stepFrames;

namespace {

// OpenAL Soft reads its backend list once, when first used: every OpenAL device in these tests
// is its silent "null" backend, so the real device code runs without a sound card (and nothing
// is heard on a machine that has one).
const bool kSilentOpenAl = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

/// A clip of silence lasting `seconds` at 22050 Hz (1/64 s is a whole number of samples
/// only at some rates, so lengths here are multiples of 1/64 at 64 x 22050 / 64).
std::shared_ptr<const AudioClip> silence(double seconds, int rate = 22050) {
    auto c = std::make_shared<AudioClip>();
    c->name = "silence";
    c->sampleRate = rate;
    c->samples.assign(static_cast<size_t>(seconds * rate + 0.5), 0);
    return c;
}

struct AudioTest : ::testing::Test {
    Engine engine;
    AudioSystem& audio;
    NullAudioDevice* device;
    SceneObject& object = engine.createObject("speaker");
    AudioSource& source;

    AudioTest()
        : audio(engine.addSystem(
              std::make_unique<AudioSystem>(AudioConfig{}, std::make_unique<NullAudioDevice>()))),
          device(static_cast<NullAudioDevice*>(&audio.device())),
          source(object.addComponent<AudioSource>()) {
        registerAudioTypes(engine.types());
    }

    /// Frames until the source stops playing (at most `limit`).
    int framesUntilSilent(int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (!source.isPlaying()) return i;
            stepFrames(engine, 1);
        }
        return limit;
    }
};

TEST_F(AudioTest, ClipPlaysForItsLengthOverPitchInGameTime) {
    struct Case {
        float pitch;
        int frames;  // at 64 frames a second
    };
    for (Case c : {Case{1, 64}, Case{2, 32}, Case{0.5f, 128}, Case{4, 16}}) {
        source.clip = AudioClipRef::of(silence(1.0));
        source.pitch = c.pitch;
        source.play();
        EXPECT_TRUE(source.isPlaying());
        EXPECT_EQ(framesUntilSilent(), c.frames) << "pitch " << c.pitch;
    }
}

TEST_F(AudioTest, PitchChangedWhilePlayingShortensTheRest) {
    source.clip = AudioClipRef::of(silence(1.0));
    source.play();
    stepFrames(engine, 32);  // half way at pitch 1
    source.pitch = 2;        // the other half now takes a quarter second
    EXPECT_EQ(framesUntilSilent(), 16);
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClip) {
    source.clip = AudioClipRef::of(silence(0.25));
    source.play();
    source.playOneShot(AudioClipRef::of(silence(0.5)));
    source.playOneShot(AudioClipRef::of(silence(1.0)));
    EXPECT_EQ(source.voiceCount(), 3u);
    EXPECT_EQ(device->voiceCount(), 3u);
    stepFrames(engine, 20);
    EXPECT_EQ(source.voiceCount(), 2u);  // the main clip ended; both one-shots still sound
    EXPECT_TRUE(source.isPlaying());
    stepFrames(engine, 20);
    EXPECT_EQ(source.voiceCount(), 1u);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(framesUntilSilent(), 24);
    stepFrames(engine, 1);
    EXPECT_EQ(device->voiceCount(), 0u);  // finished voices are freed
}

TEST_F(AudioTest, StopEndsEverythingAndPlayRestarts) {
    source.clip = AudioClipRef::of(silence(1.0));
    source.play();
    source.playOneShot(AudioClipRef::of(silence(1.0)));
    stepFrames(engine, 10);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(device->voiceCount(), 0u);
    source.play();
    stepFrames(engine, 32);
    source.play();  // from the start again
    EXPECT_DOUBLE_EQ(source.time(), 0);
    EXPECT_EQ(framesUntilSilent(), 64);
}

TEST_F(AudioTest, PauseHoldsThePlaceAndLoopsKeepGoing) {
    source.clip = AudioClipRef::of(silence(1.0));
    source.play();
    stepFrames(engine, 16);
    source.pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    stepFrames(engine, 200);
    EXPECT_DOUBLE_EQ(source.time(), 0.25);
    source.unpause();
    EXPECT_EQ(framesUntilSilent(), 48);

    source.loop = true;
    source.play();
    stepFrames(engine, 200);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 200.0 / 64 - 3, 1e-9);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, SoundRunsOnRealTimeThroughAPause) {
    source.clip = AudioClipRef::of(silence(1.0));
    source.play();
    engine.setTimeScale(0);
    EXPECT_EQ(framesUntilSilent(), 64);
}

TEST_F(AudioTest, SwitchedOffSourceFallsSilent) {
    source.clip = AudioClipRef::of(silence(1.0));
    source.play();
    object.setActive(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(device->voiceCount(), 0u);
    source.play();  // ignored while off
    EXPECT_FALSE(source.isPlaying());
    source.playOnEnable = true;
    object.setActive(true);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, MissingClipIsLoggedOnceAndSilent) {
    LogCapture logs;
    source.clip = "sounds/no_such_sound.wav";
    source.play();
    source.playOneShot(AudioClipRef("sounds/no_such_sound.wav"));
    stepFrames(engine, 1);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(logs.count("no_such_sound.wav"), 1);
    EXPECT_TRUE(audio.clip("sounds/no_such_sound.wav")->placeholder);
}

// Clip paths come from scenes, which may be downloaded: only regular files inside the content
// folder load, whatever links lie on the way.
TEST(AudioContentFiles, ClipsStayInsideTheContentFolder) {
    test::HostileContent content(std::string(GRITLINE_SOURCE_DIR) + "/content/sounds/coin.wav",
                                 ".wav");
    AudioSystem audio(AudioConfig{content.root(), true}, std::make_unique<NullAudioDevice>());
    for (const std::string& path : content.good())
        EXPECT_FALSE(audio.clip(path)->placeholder) << path;
    for (const auto& [path, what] : content.hostile()) {
        LogCapture logs;
        EXPECT_TRUE(audio.clip(path)->placeholder) << what;
        EXPECT_EQ(logs.texts(LogLevel::Error).size(), 1u) << what;
        EXPECT_EQ(logs.count("cannot load clip '" + path + "'"), 1) << what;
    }
}

TEST_F(AudioTest, VolumesMultiplyAndSpatialBlendPullsTowardsTheListener) {
    audio.setMasterVolume(0.5f);
    audio.setChannelVolume(AudioChannel::Music, 0.5f);
    audio.setChannelVolume(AudioChannel::Effects, 0.8f);
    source.volume = 0.5f;
    source.channel = AudioChannel::Music;
    source.clip = AudioClipRef::of(silence(1.0));
    source.play();
    stepFrames(engine, 1);
    const VoiceParams* p = device->params(1);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->gain, 0.125f);
    EXPECT_FALSE(p->spatial);

    SceneObject& camera = engine.createObject("camera");
    camera.addComponent<AudioListener>();
    camera.setPosition({0, 0, 0});
    object.setPosition({10, 0, 0});
    source.spatialBlend = 0.5f;
    source.channel = AudioChannel::Effects;
    audio.setMasterVolume(7);  // clamped
    stepFrames(engine, 1);
    EXPECT_TRUE(p->spatial);
    EXPECT_FLOAT_EQ(p->position.x, 5);
    EXPECT_FLOAT_EQ(p->gain, 0.4f);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1);
}

TEST_F(AudioTest, VolumeSplitIsSavedInTheStore) {
    KeyValueStore store;
    audio.bindStore(&store);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Music), 1);  // absent keys: full volume
    audio.setChannelVolume(AudioChannel::Music, 0.3f);
    audio.setChannelVolume(AudioChannel::Effects, 0.75f);
    EXPECT_EQ(store.getInt(AudioSystem::kMusicKey), 30);
    EXPECT_EQ(store.getInt(AudioSystem::kEffectsKey), 75);
    store.setInt(AudioSystem::kMasterKey, 250);  // hand-edited out of range
    AudioSystem other(AudioConfig{}, std::make_unique<NullAudioDevice>());
    other.bindStore(&store);
    EXPECT_FLOAT_EQ(other.channelVolume(AudioChannel::Music), 0.3f);
    EXPECT_FLOAT_EQ(other.channelVolume(AudioChannel::Effects), 0.75f);
    EXPECT_FLOAT_EQ(other.masterVolume(), 1);
}

TEST(AudioInstall, BindsTheEnginesStoreOnItsFirstFrame) {
    Engine engine;
    auto& store = engine.provide(std::make_shared<KeyValueStore>());
    store.setInt(AudioSystem::kMusicKey, 40);
    AudioSystem& audio = installAudio(engine, {.contentRoot = {}, .nullDevice = true});
    EXPECT_TRUE(audio.usingNullDevice());
    EXPECT_EQ(&installAudio(engine), &audio) << "one audio system per engine";
    EXPECT_NE(engine.types().find("AudioSource"), nullptr);
    stepFrames(engine, 1);
    EXPECT_FLOAT_EQ(audio.channelVolume(AudioChannel::Music), 0.4f);
    audio.setMasterVolume(0.5f);
    EXPECT_EQ(store.getInt(AudioSystem::kMasterKey), 50);
}

TEST_F(AudioTest, SceneContentCallsPlayOneShotWithAClipArgument) {
    const TypeInfo* type = engine.types().find("AudioSource");
    ASSERT_NE(type, nullptr);
    for (const char* f :
         {"clip", "loop", "volume", "pitch", "spatialBlend", "playOnEnable", "channel"})
        EXPECT_NE(type->field(f), nullptr) << f;
    EXPECT_TRUE(engine.types().invoke(source, "PlayOneShot", CallArg::ofAsset("sounds/coin.wav")));
    EXPECT_TRUE(source.isPlaying());
    double length = audio.clip("sounds/coin.wav")->length();
    EXPECT_GT(length, 0.1);
    EXPECT_EQ(framesUntilSilent(), static_cast<int>(std::ceil(length * 64 - 1e-9)));
}

TEST(AudioDevice, HeadlessUsesTheNullDeviceAndAutoGivesAWorkingOne) {
    AudioConfig headless;
    headless.nullDevice = true;
    AudioSystem quiet(headless);
    EXPECT_TRUE(quiet.usingNullDevice());
    AudioSystem any;  // OpenAL when a device opens, else the null device; both must work
    auto c = silence(0.1);
    VoiceId v = any.device().start(c, {});
    EXPECT_NE(v, 0u);
    any.device().stop(v);
}

}  // namespace

namespace {

// The real OpenAL device code on the silent backend. Clips are long so that nothing ends by
// itself while the test runs (the backend mixes in real time).
TEST(OpenAlDevice, VoicesStartPauseAndStopOnTheRealBackend) {
    ASSERT_TRUE(kSilentOpenAl);
    std::unique_ptr<AudioDevice> device = openOpenAlDevice();
    if (!device) GTEST_SKIP() << "OpenAL Soft has no null backend here";
    EXPECT_FALSE(device->isNull());
    Engine engine;
    auto& audio = engine.addSystem(std::make_unique<AudioSystem>(AudioConfig{}, std::move(device)));
    SceneObject& o = engine.createObject("speaker");
    auto& source = o.addComponent<AudioSource>();
    source.clip = AudioClipRef::of(silence(30.0));
    source.spatialBlend = 1;
    o.setPosition({3, 0, 4});
    source.play();
    source.playOneShot(AudioClipRef::of(silence(30.0)));
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(audio.device().voiceCount(), 2u);
    stepFrames(engine, 2);
    source.pause();
    EXPECT_FALSE(source.isPlaying());
    source.unpause();
    EXPECT_TRUE(source.isPlaying());
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio.device().voiceCount(), 0u);
    // An empty clip gives no voice rather than a voice that never plays.
    EXPECT_EQ(audio.device().start(silence(0), {}), 0u);

    // A second device (its context made current when it opened) leaves the first one's voices
    // alone.
    VoiceId first = audio.device().start(silence(30.0), {});
    std::unique_ptr<AudioDevice> other = openOpenAlDevice();
    ASSERT_TRUE(other);
    VoiceId second = other->start(silence(30.0), {});
    audio.device().stop(first);
    EXPECT_TRUE(other->playing(second));
    EXPECT_EQ(other->voiceCount(), 1u);
    other->stop(second);
    EXPECT_EQ(other->voiceCount(), 0u);
}

}  // namespace
