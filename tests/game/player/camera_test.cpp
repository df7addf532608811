// The camera rig: look limits, armed distance, wall avoidance, death framing, slow motion and
// how it shares the time scale with a pause.
#include "engine/platform/display.h"
#include "game/flow/ui_manager.h"
#include "game/player/weapon.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

// Turns and moves the camera rig through queued mouse input, key taps and player flags, then
// checks where the camera stands and what the rig does to engine time and the cursor. Input is
// queued first and takes effect in the step that follows. Slow motion and the pause and ad holds
// meet in TimeScale: a hold keeps the engine's scale at zero while slow motion recovers
// underneath. seconds() goes on advancing while the scale is zero, so recovery can be watched
// during a pause. Clearing the scene removes the rig, which must then give back the cursor and
// normal time.
class CameraRig : public PlayerScene {
  protected:
    grit::SceneObject& cameraObject() { return cam->mCamera->object(); }
    // The pointer position stays at zero; only the deltas turn the view.
    void look(float dx, float dy) { input->queue(InputEvent::mouseMove(0, 0, dx, dy)); }
};

TEST_F(CameraRig, FollowsBehindTheShoulderAndPitchStaysWithinItsLimits) {
    flatGround();
    spawnPlayer({}, 60);
    ASSERT_NE(cam->mCamera.get(), nullptr);
    const grit::SceneObject& pivot = cam->object();
    const Vec3 chest = player->HumanoidSpine->position() + Vec3::up() * cam->TargetHeight;
    EXPECT_LT((pivot.position() - chest).length(), 0.01f) << "the pivot sits on the chest";
    // The player at the origin facing +z, the view pitched a little down: the camera stands
    // 0.6 m right of the chest (the right shoulder), 0.87 m above it and 2.9 m behind it.
    const Vec3 camera = cameraObject().position();
    EXPECT_NEAR(camera.x, 0.60f, 0.05f);
    EXPECT_NEAR(camera.y, 2.35f, 0.05f);
    EXPECT_NEAR(camera.z, -2.92f, 0.05f);

    for (int i = 0; i < 200; ++i) {
        look(0, 400);  // the mouse pulled down hard: looking down
        step();
        // Checked after each step, so the target may not pass the limit even for one frame.
        ASSERT_LE(cam->rotxtarget, cam->MaxRotation);
    }
    EXPECT_FLOAT_EQ(cam->rotxtarget, cam->MaxRotation);
    // rotxtarget is clamped and reaches the limit exactly, while rotX follows it and gets a
    // tolerance.
    EXPECT_NEAR(cam->rotX, cam->MaxRotation, 0.5f);
    // The kick adds half its argument to rotX at once, 10 degrees for 20, and leaves rotxtarget
    // alone; that is why the view is drawn back afterwards.
    cam->Shake(20);
    EXPECT_NEAR(cam->rotX, cam->MaxRotation + 10, 0.5f) << "a kick may pass the limit";
    step(40);
    EXPECT_NEAR(cam->rotX, cam->MaxRotation, 0.5f) << "and is pulled back to the target";
    for (int i = 0; i < 200; ++i) {
        look(0, -400);
        step();
    }
    EXPECT_FLOAT_EQ(cam->rotxtarget, cam->MinRotation);
}

TEST_F(CameraRig, LooksAtHalfRateWhileAiming) {
    flatGround();
    spawnPlayer();
    const float before = cam->rotY;
    look(10, 0);
    step();
    // One step at the normal rate is the yardstick; the same mouse move while aiming must turn the
    // view half as far.
    const float normal = cam->rotY - before;
    EXPECT_GT(normal, 0);
    player->IsAiming = true;
    step();  // the rig takes the aim state in its late update
    const float mid = cam->rotY;
    look(10, 0);
    step();
    EXPECT_NEAR(cam->rotY - mid, normal / 2, 1e-4f);
}

TEST_F(CameraRig, ComesCloserWhenArmed) {
    flatGround();
    spawnPlayer({}, 120);
    EXPECT_NEAR(cam->actualDistance(), cam->Distance, 0.01f);
    player->DisableLocomotion();  // so the weapon bookkeeping keeps the flag as set here
    player->IsArmed = true;
    // The distance eases towards its new value, so it gets time to settle before it is compared.
    seconds(2);
    EXPECT_NEAR(cam->actualDistance(), cam->IsArmedDistance, 0.01f);
}

TEST_F(CameraRig, AimingMovesTheCameraToTheWeaponsSpotAndNarrowsTheView) {
    flatGround();
    spawnPlayer({}, 30);
    grit::SceneObject& gun = engine.createObject("Gun");
    gun.setPosition({0.3f, 1.3f, 0.4f});
    auto& weapon = gun.addComponent<Weapon>();
    weapon.AimMode = Weapon::WeaponAimMode::CameraApproach;
    weapon.CameraAimingPosition = {0.1f, 0.2f, -0.5f};
    weapon.CameraFOV = 30;
    player->DisableLocomotion();  // hold the flags as set here
    player->WeaponInUse = &weapon;
    player->IsAiming = true;
    seconds(1);
    const grit::SceneObject& pivot = cam->object();
    // The x and y offsets follow the gun's own axes, but z runs along the pivot's forward
    // direction, so -0.5 puts the camera half a unit back along the view.
    const Vec3 expected =
        gun.position() + gun.right() * 0.1f + gun.up() * 0.2f - pivot.forward() * 0.5f;
    EXPECT_LT((cameraObject().position() - expected).length(), 0.01f);
    EXPECT_NEAR(cam->mCamera->fieldOfView, 30, 0.5f);
    player->IsAiming = false;
    seconds(1);
    EXPECT_NEAR(cam->mCamera->fieldOfView, cam->startFieldOfView(), 0.5f);
    EXPECT_LT(cameraObject().position().z, -2.0f) << "back behind the shoulder";
}

TEST_F(CameraRig, StaysInFrontOfAWallBehindThePlayer) {
    flatGround();
    box("Wall", {0, 2, -1.5f}, {8, 4, 0.4f}, kWalls);  // its near face at z = -1.3
    spawnPlayer({}, 60);
    const Vec3 c = cameraObject().position();
    // The wall's near face is at -1.5 + 0.4 / 2 = -1.3, and the camera keeps 0.05 in front of it,
    // on the player's side.
    EXPECT_NEAR(c.z, -1.3f + 0.05f, 1e-3f);
    // Obstacles on layers outside the rig's mask do not pull it in.
    clearScene();
    flatGround();
    box("Glass", {0, 2, -1.5f}, {8, 4, 0.4f}, 0 /* Default */);
    spawnPlayer({}, 60);
    // The mask has one bit for each layer. Only the wall layer is set, so the pane on layer 0 does
    // not count and the camera may stand behind it.
    cam->CameraCollisionLayer = 1u << kWalls;
    step();
    EXPECT_LT(cameraObject().position().z, -2.5f);
}

TEST_F(CameraRig, FramesTheBodyAfterDeathAndIgnoresLookInput) {
    flatGround();
    spawnPlayer({}, 30);
    player->Health = 0;
    step(2);
    ASSERT_TRUE(player->IsDead);
    // The yaw is taken once the death has registered, so the exact comparison below shows that the
    // mouse move had no effect.
    const float rotY = cam->rotY;
    look(50, 0);
    step(30);
    EXPECT_EQ(cam->rotY, rotY);
    const Vec3 spine = player->HumanoidSpine->position();
    const grit::SceneObject& c = cameraObject();
    EXPECT_LT(grit::angle(c.forward(), spine - c.position()), 1.0f) << "looking at the body";
}

TEST_F(CameraRig, SlowMotionRecoversButAPauseStaysPaused) {
    flatGround();
    spawnPlayer();
    TimeScale& ts = TimeScale::of(engine);
    cam->DoSlowMotion(0.1f, 1);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.1f);
    // The fixed step shrinks with the scale, 0.02 * 0.1 = 0.002, so the number of physics steps in
    // a real second stays the same.
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.002f);
    seconds(0.5);
    // Recovery adds real time divided by the length: 0.1 + 0.5 / 1 = 0.6.
    EXPECT_NEAR(engine.time().timeScale, 0.6f, 0.03f) << "climbs back over one real second";

    ts.setHold(TimeHold::Pause, true);
    EXPECT_EQ(engine.time().timeScale, 0);
    seconds(3);
    EXPECT_EQ(engine.time().timeScale, 0) << "the recovery never lifts a pause";
    EXPECT_FLOAT_EQ(ts.slowMotion(), 1) << "while slow motion itself has recovered";
    ts.setHold(TimeHold::Ad, true);
    // The ad hold is set before the pause is lifted, so at least one hold is in force throughout
    // and the scale may not leave zero.
    ts.setHold(TimeHold::Pause, false);
    seconds(1);
    EXPECT_EQ(engine.time().timeScale, 0) << "an open ad holds as well";
    ts.setHold(TimeHold::Ad, false);
    // No step lies between releasing the last hold and this check, so the scale has to return at
    // once.
    EXPECT_EQ(engine.time().timeScale, 1);
    seconds(1);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.02f) << "DisableSlowmotion ran by name";
}

TEST_F(CameraRig, ThePausePanelStaysPausedWhileSlowMotionRecovers) {
    flatGround();
    spawnPlayer();
    auto& ui = engine.createObject("UI").addComponent<UIManager>();
    cam->DoSlowMotion(0.1f, 1);
    ui.OnPuaseBtnClick();
    seconds(3);
    EXPECT_EQ(engine.time().timeScale, 0);
    const Vec3 p = position();
    seconds(1);
    EXPECT_EQ(position(), p) << "nothing moves while paused";
    ui.OnResumeBtnClick();
    // Slow motion recovered during the three paused seconds, so resuming goes straight to full
    // speed and not back to 0.1.
    EXPECT_EQ(engine.time().timeScale, 1);
}

TEST_F(CameraRig, LocksTheCursorForLookingAndFreesItWhilePaused) {
    // The display is provided before the player spawns, so the rig finds it when it sets the frame
    // limit and locks the cursor.
    auto& display = engine.provide<grit::Display>(std::make_shared<grit::Display>(nullptr));
    flatGround();
    spawnPlayer();
    EXPECT_EQ(display.targetFrameRate(), cam->FPS_Limit);
    EXPECT_TRUE(display.cursorLocked());
    TimeScale::of(engine).setHold(TimeHold::Pause, true);
    step();
    EXPECT_FALSE(display.cursorLocked()) << "the pause panel needs the pointer";
    TimeScale::of(engine).setHold(TimeHold::Pause, false);
    step();
    EXPECT_TRUE(display.cursorLocked());
    clearScene();
    EXPECT_FALSE(display.cursorLocked()) << "given back when the rig goes";
}

TEST_F(CameraRig, DeathWithSlowMotionAndTheDebugKey) {
    flatGround();
    spawnPlayer();
    player->SlowmotionWhenDie = true;
    player->Health = 0;
    step();
    EXPECT_FLOAT_EQ(cam->SlowDownFactor, 0.1f);
    EXPECT_FLOAT_EQ(cam->SlowDownLenght, 4);
    // Five seconds outlast the four-second recovery that the death started.
    seconds(5);
    EXPECT_EQ(engine.time().timeScale, 1);
    tap(Key::L);
    step();
    EXPECT_FLOAT_EQ(cam->SlowDownLenght, 10) << "L on release";
    // The rig going away (a scene reload) ends what it started.
    clearScene();
    // The ten-second slow motion from the L key has barely begun, so a scale of 1 here comes from
    // the rig's removal and not from recovery.
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.02f);
}

TEST_F(CameraRig, ARigWithoutPlayerOrCameraDoesNothing) {
    grit::SceneObject& pivot = engine.createObject("Pivot");
    auto& rig = pivot.addComponent<CamPivotController>();
    step(5);
    rig.DoSlowMotion(0, 0);  // a zero length must not divide by zero
    // A factor of 0 would leave time standing still if it stayed in force, so the scale has to be
    // back at 1 after this second.
    seconds(1);
    EXPECT_EQ(engine.time().timeScale, 1);
}

}  // namespace
}  // namespace game::test
