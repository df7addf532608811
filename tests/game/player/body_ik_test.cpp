// The controller's body IK: both hands on each gun, at the hip and aimed; the hand weight's
// fades (switch, clip events, roll); the head turned where the camera looks; root motion.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/math/math.h"
#include "game/player/weapon.h"
#include "tests/game/player/weapons_fixture.h"

namespace game::test {
namespace {

using grit::HumanoidBone;

class BodyIk : public WeaponScene {
  protected:
    grit::SceneObject& bone(HumanoidBone b) const { return *player->anim->bone(b); }
};

TEST_F(BodyIk, BothHandsHoldEveryGunAtTheHipAndAimed) {
    flatGround();
    spawnArmed();
    struct Case {
        Gun gun;
        const char* name;
    };
    for (const Case c : {Case{Pistol, "pistol"}, Case{Rifle, "rifle"}, Case{Shotgun, "shotgun"},
                         Case{Sniper, "sniper"}}) {
        for (const bool aimed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (aimed ? " aimed" : " at the hip"));
            Weapon& w = select(c.gun);
            if (aimed != player->IsAiming) player->IsAiming = aimed;
            step(90);
            ASSERT_GT(player->weightIK(), 0.999f);
            const grit::SceneObject& grip = *w.handPosition();
            EXPECT_LT(distance(bone(HumanoidBone::RightHand).position(), grip.position()), 0.01f)
                << "the right hand is on the grip";
            EXPECT_LT(grit::angle(bone(HumanoidBone::RightHand).rotation(), grip.rotation()), 2.0f);
            ASSERT_TRUE(w.IK_Position_LeftHand) << "every gun has a place for the left hand";
            EXPECT_LT(distance(bone(HumanoidBone::LeftHand).position(),
                               w.IK_Position_LeftHand->position()),
                      0.01f)
                << "the left hand reaches it";
        }
        player->IsAiming = false;
    }
}

TEST_F(BodyIk, HandWeightFadesInAfterASwitchAndOutForReloadsAndRolls) {
    flatGround();
    spawnArmed();
    const float dt = static_cast<float>(grit::test::kDt);
    select(Rifle);
    ASSERT_GT(player->weightIK(), 0.95f);

    // A switch drops the grip to 0.4; it comes back at rate 5 and the trigger waits for 0.7:
    // 0.6 of the way left to go shrinks by 5/64 a frame, under 0.3 after nine frames.
    player->_NextWeapon();
    EXPECT_FLOAT_EQ(player->weightIK(), 0.4f);
    step();
    EXPECT_NEAR(player->weightIK(), 0.4f + 0.6f * 5 * dt, 1e-4f);
    int frames = 1;
    while (player->weightIK() <= 0.7f && frames < 64) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 9) << "a seventh of a second to grip the new gun";

    // noik (the reload clip's first event) lets go at rate 3; ik takes it back at rate 5.
    step(64);
    const float held = player->weightIK();
    player->noik();
    step();
    EXPECT_NEAR(player->weightIK(), held * (1 - 3 * dt), 1e-4f);
    player->ik();
    const float low = player->weightIK();
    step();
    EXPECT_NEAR(player->weightIK(), low + (1 - low) * 5 * dt, 1e-4f);

    // A roll lets go of the gun and the pivot stops following the chest.
    step(64);
    tap(Key::Q);
    step(20);
    EXPECT_TRUE(player->IsRolling);
    EXPECT_LT(player->weightIK(), 0.7f);
}

TEST_F(BodyIk, TheHeadTurnsWhereTheCameraLooks) {
    flatGround();
    spawnArmed();
    select(Rifle);
    const grit::SceneObject& head = bone(HumanoidBone::Head);
    auto lookError = [&] { return grit::angle(head.forward(), camera().forward()); };
    // The camera turned 40 degrees to the right of where the body faces.
    cam->rotY += 40;
    step(2);
    const float bodyFacing = grit::angle(player->object().forward(), camera().forward());
    ASSERT_GT(bodyFacing, 20.0f);
    EXPECT_LT(lookError(), bodyFacing * 0.5f) << "the head follows the view";
    // Bare hands: no look-at.
    for (int i = 0; i < 4 && player->WeaponID != -1; ++i)
        player->_NextWeapon();
    step(120);
    EXPECT_GT(lookError(), bodyFacing * 0.7f);
}

TEST_F(BodyIk, RootMotionDrivesTheUnarmedWalkOnly) {
    flatGround();
    spawnArmed();
    player->RootMotion = true;
    keyDown(Key::W);
    step(64);
    grit::Animator& a = *player->anim;
    EXPECT_EQ(a.updateMode, grit::AnimatorUpdateMode::Physics) << "in step with the physics";
    const Vec3 d = a.deltaPosition();
    ASSERT_GT(d.length(), 1e-3f);
    const float stepLength = engine.time().fixedDeltaTime;
    EXPECT_LT(distance(player->RootMotionDeltaPosition, d * stepLength), 1e-6f);
    const Vec3 v = body().velocity();
    EXPECT_NEAR(std::hypot(v.x, v.z), std::hypot(d.x, d.z) * stepLength * 10000, 0.05f)
        << "the displacement, scaled as designed, is the velocity";
    keyUp(Key::W);
    // Armed, the movement of the locomotion takes over.
    select(Rifle);
    const Vec3 before = player->RootMotionDeltaPosition;
    keyDown(Key::W);
    step(32);
    keyUp(Key::W);
    EXPECT_EQ(player->RootMotionDeltaPosition, before);
}

}  // namespace
}  // namespace game::test
