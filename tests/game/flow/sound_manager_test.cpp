// The run's audio player: the first manager survives loads and keeps its music going when the
// menu loads again, a copy in a later scene removes itself, each scene's music takes over the
// music channel, and two effects played in one frame on one channel are heard together.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/flow/sound_manager.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

constexpr const char* kMenuMusic = "sounds/music_menu_loop.wav";
constexpr const char* kGameMusic = "sounds/music_gameplay_loop.wav";

class Sounds : public LevelScene {
  protected:
    void SetUp() override {
        LevelScene::SetUp();
        auto menu = scenes->builders["MainMenu"];
        scenes->builders["MainMenu"] = [this, menu](grit::Engine& e) {
            menu(e);
            manager(e);
            make(e, "Music").addComponent<SceneMusic>().music = kMenuMusic;
        };
        extra = [this](grit::Engine& e) {
            manager(e);
            make(e, "Music").addComponent<SceneMusic>().music = kGameMusic;
        };
    }
    /// A manager object with its three sources, as each scene file holds one.
    void manager(grit::Engine& e) {
        SceneObject& o = make(e, "SoundManager");
        auto& music = o.addComponent<grit::AudioSource>();
        music.loop = true;
        music.channel = grit::AudioChannel::Music;
        auto& sfx = o.addComponent<grit::AudioSource>();
        auto& fx = o.addComponent<grit::AudioSource>();
        auto& m = o.addComponent<SoundManager>();
        m.musicSource = &music;
        m.sfxSource = &sfx;
        m.Effects_sfxSource = &fx;
    }
    int managers() const {
        int n = 0;
        for (const auto& o : engine.objects())
            n += o->name() == "SoundManager" && !o->destroyPending();
        return n;
    }
};

TEST_F(Sounds, TheFirstManagerLivesOnAndTheMenuAgainKeepsItsMusicGoing) {
    SoundManager::instance.reset();
    startAtMenu();
    frames(1);
    SoundManager* first = SoundManager::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->musicPlaying(), kMenuMusic);
    run(2);
    const double into = first->musicSource->time();
    ASSERT_TRUE(engine.loadNow("MainMenu"));
    frames(1);
    EXPECT_EQ(SoundManager::instance.get(), first);
    EXPECT_EQ(managers(), 1) << "the copy removed itself";
    EXPECT_GT(first->musicSource->time(), into) << "not started again";
    play(1);
    EXPECT_EQ(SoundManager::instance.get(), first);
    EXPECT_EQ(first->musicPlaying(), kGameMusic);
    EXPECT_LT(first->musicSource->time(), 0.1) << "a new tune starts from its beginning";
}

TEST_F(Sounds, TwoEffectsInOneFrameOnOneChannelAreHeardTogether) {
    SoundManager::instance.reset();
    startAtMenu();
    frames(1);
    SoundManager& sounds = *SoundManager::instance.get();
    sounds.PlaySfx("sounds/ui_click.wav");
    sounds.PlaySfx("sounds/coin.wav");
    sounds.Effects_PlaySfx("sounds/explosion_small.wav");
    frames(1);
    EXPECT_EQ(sounds.sfxSource->voiceCount(), 2u);
    EXPECT_TRUE(sounds.Effects_sfxSource->isPlaying());
    EXPECT_EQ(sounds.musicPlaying(), kMenuMusic) << "effects leave the music alone";
    SoundManager::instance.reset();
}

}  // namespace
}  // namespace game::test
