// A guard of the depot felled in a fight with the player lies on the ground as a ragdoll, drawn
// offscreen from the shipped scene with a crop of the body (GRITLINE_UPDATE_GOLDEN=1 rewrites the
// golden image after a deliberate change).
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics_world.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/render/camera.h"
#include "game/ai/demo/death_demo_script.h"
#include "game/ai/vigil_ai.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::Vec3;
using DepotRagdoll = ScreenshotTest<640, 360>;

TEST_F(DepotRagdoll, AGuardFelledInAFightLiesOnTheGround) {
    GameManager::ensure(engine).Level_Selected = 5;
    load("GamePlay");
    frames(10);
    auto* player = engine.findFirst<ThirdPersonController>();
    ASSERT_TRUE(player);
    VigilAI* guard = nullptr;
    for (VigilAI* a : all<VigilAI>())
        if (!guard && a->object().activeInHierarchy() && !a->coverShooterMode) guard = a;
    ASSERT_TRUE(guard);
    grit::SceneObject& g = guard->object();
    grit::Ragdoll* rig = g.getComponentInChildren<grit::Ragdoll>();
    ASSERT_TRUE(rig && rig->built());

    // Nothing is drawn until the picture: the software renderer is slow.
    for (grit::render::Camera* c : all<grit::render::Camera>())
        c->setEnabled(false);

    // The player walks up to the guard, who turns on him; they trade blows until he falls.
    player->object().setPosition(g.position() + g.forward() * 2.5f);
    player->object().lookAt(g.position());
    guard->ChangeState("alert");
    seconds(1.5);
    auto* blows = g.getComponent<DeathDemoScript>();
    ASSERT_TRUE(blows);
    for (int i = 0; i < 12 && !guard->isDead; ++i) {
        blows->HitEnemy();
        seconds(0.3);
    }
    ASSERT_TRUE(guard->isDead);
    EXPECT_TRUE(rig->simulated()) << "he falls limp";
    seconds(1.6);  // still there: the body is cleared away three seconds after the death
    ASSERT_TRUE(g.activeInHierarchy());
    const grit::SceneObject& hips = *rig->rootBone();
    grit::RaycastHit ground;
    ASSERT_TRUE(engine.system<grit::PhysicsWorld>()->raycast(hips.position() + Vec3{0, 1, 0},
                                                             {0, -1, 0}, 3, ground, 1u << 14));
    EXPECT_LT(hips.position().y, ground.point.y + 0.3f) << "lying on the ground";

    // Seen from beside the body, the player's camera switched off.
    grit::SceneObject& eye = engine.createObject("Picture Camera");
    const Vec3 body = hips.position();
    eye.setPosition(body + Vec3{-3.4f, 1.8f, 0.7f});
    eye.lookAt(body);
    auto& view = eye.addComponent<grit::render::Camera>();
    view.fieldOfView = 40;
    view.depth = 100;
    frames(1);
    const grit::render::Image img = shot();
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    EXPECT_TRUE(grit::test::matchesGolden(img, "depot_guard_ragdoll"));
    const Vec3 at = view.worldToScreen(body, 640, 360);
    EXPECT_TRUE(grit::test::cropsMatchGolden(
        img, "depot_guard_ragdoll",
        {{"the guard lying on the ground", static_cast<int>(at.x) - 110,
          static_cast<int>(at.y) - 70, 220, 140}}));
}

}  // namespace
}  // namespace game::test
