// The agent's voice and the small rules of its moves: a missing voice set is reported, a clip
// already playing is not restarted, arrival within two radii, backwards walks, and points put
// on the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

using Type = AudioScriptable::AudioType;

TEST_F(AiScene, VoiceSetClipsByTypeAndIndexAndPlayingDoesNotRestart) {
    ground();
    bake();
    VigilAI& ai = agent("Voice", {0, 0, 0});
    ai.audioScriptable = "ai/grunt_voice.json";
    VigilAI& mute = agent("Mute", {3, 0, 0});
    step();
    ASSERT_NE(ai.voices(), nullptr);
    const AudioScriptable& v = *ai.voices();
    EXPECT_EQ(v.GetAudio(Type::Attacks, 1).path, "sounds/punch_heavy.wav");
    EXPECT_TRUE(v.GetAudio(Type::Attacks, 2).empty());
    EXPECT_TRUE(v.GetAudio(Type::NormalState, engine.random()).empty());  // empty list
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(v.GetAudio(Type::Attacks, engine.random()).empty());

    grit::AudioSource& src = *ai.agentAudio;
    EXPECT_FALSE(src.playOnEnable);
    EXPECT_TRUE(ai.PlayAudio(v.GetAudio(Type::AlertState, 0)));
    const double t0 = src.time();
    step(5);
    EXPECT_TRUE(ai.PlayAudio(v.GetAudio(Type::AlertState, 0)));
    EXPECT_GE(src.time(), t0);  // still the same voice, not started again
    EXPECT_FALSE(ai.PlayAudio({}));

    grit::LogCapture log;
    EXPECT_TRUE(mute.IsAudioScriptableEmpty());
    EXPECT_TRUE(log.contains("audio scriptable to play an audio but the property was empty"));
    mute.Death();  // the emptiness test runs first, even with death audio off
    EXPECT_EQ(mute.state, State::death);
}

TEST_F(AiScene, ArrivalWithinTwoRadiiBackwardsWalksAndPointsOnTheGround) {
    ground();
    box("Ledge", {0, 1, 10}, {4, 2, 4});
    bake();
    VigilAI& ai = agent("Mover", {0, 0, 0});
    step();
    ai.movedToLocation = true;
    EXPECT_TRUE(ai.MoveTo({0, 0, 0.5f}, 2, 5, "Walk", 0.2f, "front", 0));
    EXPECT_FALSE(ai.movedToLocation);  // the move order is fulfilled
    const Vec3 start = ai.object().position();
    EXPECT_FALSE(ai.MoveTo({0, 0, 0.5f}, 2, 5, "BackOff", 0.2f, "backwards", 0));
    step();
    EXPECT_GT(std::hypot(ai.object().position().x - start.x, ai.object().position().z - start.z),
              0.01f);

    // On the mesh: unchanged. Floating: dropped onto what lies below.
    const Vec3 on = ai.GetSamplePosition({3, 0, 3}, 1);
    const Vec3 kept = ai.ValidateYPoint(on);
    EXPECT_FLOAT_EQ(kept.y, on.y);
    EXPECT_NEAR(ai.ValidateYPoint({0, 7, 10}).y, 2, 0.05f);  // the ledge's top
    EXPECT_NEAR(ai.ValidateYPoint({-6, 5, -6}).y, 0, 0.05f);
    EXPECT_FALSE(ai.IsPathReachable(grit::kNavNoPoint));
    EXPECT_EQ(VigilAI::AngleDir(Vec3::forward(), {1, 0, 0}, Vec3::up()), 1);
    EXPECT_EQ(VigilAI::AngleDir(Vec3::forward(), {-1, 0, 0}, Vec3::up()), -1);
}

}  // namespace
}  // namespace game::test
