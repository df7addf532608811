// The player's types as scene files see them, and the shipped player and training ground.
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

// Checks the player as content sees it, in three stages. The first looks types up in the engine's
// registry by the names scene files and named calls use, so renaming a listed field or method
// fails here. The second loads the shipped training ground and reads the player it contains. The
// third builds bare ground with a surface tag and infers footsteps from the number of voices
// sounding on the player's audio source.
class PlayerContent : public PlayerScene {};

TEST_F(PlayerContent, TypesAreRegisteredWithTheirFieldsAndNamedMethods) {
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    const Expect expected[] = {
        {"ThirdPersonController",
         {"Speed", "RotationSpeed", "JumpForce", "WhatIsGround", "GroundCheckSize",
          "FootstepAudioClips", "Health", "IsDead", "IsGrounded", "IsSliding", "WeaponID"},
         {"roll", "rollout", "nomove", "move", "noik", "ik", "reload", "bulletcasing", "uppunch",
          "Rpunch", "Lpunch", "EnableMove", "_disablejump", "_disableroll", "DisableLocomotion",
          "DisableLocomotionForTime"}},
        {"CamPivotController",
         {"Distance", "IsArmedDistance", "CameraCollisionLayer", "RotationSpeed", "MinRotation",
          "EnableSlowmotion", "SlowDownFactor", "SlowDownLenght"},
         {"DisableSlowmotion", "Shake"}},
        {"OrraInputSystem",
         {"MoveHorizontal", "PressedJump", "PressedJumpDown", "PressedJumpUp",
          "PressedPreviousWeaponUp"},
         {}},
    };
    for (const Expect& e : expected) {
        const grit::TypeInfo* t = engine.types().find(e.type);
        // A missing type ends the test because the pointer is used next; missing fields and
        // methods are merely recorded, so one run names them all.
        ASSERT_NE(t, nullptr) << e.type;
        for (const char* f : e.fields)
            EXPECT_NE(t->field(f), nullptr) << e.type << "." << f;
        for (const char* m : e.methods)
            EXPECT_NE(t->method(m), nullptr) << e.type << "." << m;
    }
    const grit::TypeInfo& tpc = *engine.types().find("ThirdPersonController");
    EXPECT_EQ(tpc.field("Health")->defaultValue, 100);
    EXPECT_EQ(tpc.field("WeaponID")->defaultValue, -1);
    EXPECT_EQ(tpc.field("IsGrounded")->defaultValue, true);
    EXPECT_EQ(tpc.field("InverseKinematics")->defaultValue, true);
}

TEST_F(PlayerContent, TheTrainingGroundSceneLoadsAndThePlayerStandsOnIt) {
    ASSERT_TRUE(engine.loadNow("TrainingGround"));
    player = engine.findFirst<ThirdPersonController>();
    cam = engine.findFirst<CamPivotController>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(cam, nullptr);
    EXPECT_NE(engine.findFirst<OrraInputSystem>(), nullptr);
    // A second of simulation lets the character settle before its height and grounded flag are
    // read.
    seconds(1);
    EXPECT_TRUE(player->IsGrounded);
    EXPECT_NEAR(position().y, 0, 0.05f);
    EXPECT_NE(player->HumanoidSpine.get(), nullptr);
    EXPECT_EQ(player->HumanoidSpine->name(), "UpperChest");
    // Every surface the feet can meet has footstep sounds.
    for (const char* tag : {"Concrete", "Grass", "Dirt", "Metal", "Wood"}) {
        bool found = false;
        // Both conditions must hold in one entry: the tag matches and the entry has exactly two
        // clips.
        for (const auto& e : player->FootstepAudioClips)
            found = found || (e.SurfaceTag == tag && e.AudioClips.size() == 2);
        EXPECT_TRUE(found) << tag;
    }
}

TEST_F(PlayerContent, FootstepsFollowTheSurfaceTagAndTheSpeed) {
    flatGround("Grass");
    spawnPlayer();
    auto& audio = *player->object().getComponent<grit::AudioSource>();
    keyDown(Key::W);
    seconds(0.5);
    int voices = 0, steps = 0;
    for (int i = 0; i < 64 * 5; ++i) {  // five seconds of walking
        step();
        const int now = static_cast<int>(audio.voiceCount());
        // A rise in the voice count marks a new footstep; a clip that is still playing leaves the
        // count level and is not counted again.
        if (now > voices) ++steps;
        voices = now;
    }
    // Walking at factor 0.5: one step every 0.9 s.
    EXPECT_GE(steps, 5);
    // 5 s / 0.9 s is about 5.6, so five or six steps fit, depending on where in the cycle counting
    // starts.
    EXPECT_LE(steps, 6);
    // Running at 1.5 steps as often as at 1: every 0.45 s.
    keyDown(Key::LeftShift);
    seconds(2);
    steps = 0;
    for (int i = 0; i < 64 * 9 / 2; ++i) {  // 4.5 s
        step();
        const int now = static_cast<int>(audio.voiceCount());
        if (now > voices) ++steps;
        voices = now;
    }
    EXPECT_GE(steps, 9);
    // 4.5 s / 0.45 s is 10 steps, with one either way for the phase.
    EXPECT_LE(steps, 11);
    keyUp(Key::LeftShift);
    // A surface nobody listed stays silent.
    clearScene();
    flatGround("Carpet");
    spawnPlayer();
    auto& quiet = *player->object().getComponent<grit::AudioSource>();
    seconds(3);
    EXPECT_EQ(quiet.voiceCount(), 0u);
}

}  // namespace
}  // namespace game::test
