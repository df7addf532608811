// Gunmen drawn offscreen from behind their cover: one crouched behind a low wall, one standing
// with its back to a tall crate, and one in the middle of a burst with its muzzle flash, each
// checked on its own crop as well as in the whole frame (GRITLINE_UPDATE_GOLDEN=1 rewrites the
// golden image after a deliberate change).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/behaviours/going_to_cover_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/combat/agent_gun.h"
#include "game/registry.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/support/image_compare.h"
#include "tests/support/manual_clock.h"
#include "tests/support/solid_box.h"

namespace game::test {
namespace {

using grit::Quat;
using grit::Vec3;
using Decision = CoverShooterBehaviour::FirstSightDecision;

constexpr int kWidth = 640, kHeight = 360;

class CoverPicture : public grit::test::GlTest {
  protected:
    // A window of the picture's size: the renderer draws into it.
    static void SetUpTestSuite() { window_ = grit::test::offscreenWindow(kWidth, kHeight, error_); }

    grit::Engine engine;
    grit::ContentLibrary* content = nullptr;

    grit::SceneObject& box(const char* name, Vec3 centre, Vec3 size, int layer, grit::Color c) {
        grit::SceneObject& o = grit::test::solidBox(engine, name, centre, size, layer);
        auto& m = o.addComponent<grit::render::MeshRenderer>();
        m.mesh = "box";
        m.color = c;
        return o;
    }
    VigilAI& gunman(const char* name, Vec3 feet, Decision first) {
        grit::SceneObject* o =
            content->instantiate("templates/enemy_gunman_agent.json", feet, Quat::euler(0, 180, 0));
        o->setName(name);
        VigilAI& ai = *o->getComponent<VigilAI>();
        auto& cs = *o->getComponent<CoverShooterBehaviour>();
        cs.firstSightDecision = first;
        if (first == Decision::TakeCover) cs.attackEvery = {100, 100};
        return ai;
    }
};

TEST_F(CoverPicture, GunmenCrouchedByALowWallStandingByACrateAndMidBurst) {
    if (IsSkipped()) return;
    const grit::EngineSystems systems = grit::setUpEngine(
        engine, {.parts = grit::kContentPart | grit::kPhysicsPart | grit::kNavPart |
                          grit::kAnimationPart | grit::kAudioPart});
    registerGameTypes(engine.types());
    content = systems.content;
    grit::NavWorld& nav = *systems.nav;
    engine.random().reseed(3);

    box("Ground", {0, -0.5f, 12}, {30, 1, 40}, 14, {0.47f, 0.46f, 0.43f, 1});
    box("LowWall", {-3, 0.55f, 13}, {3, 1.1f, 0.35f}, 15, {0.66f, 0.63f, 0.58f, 1});
    grit::SceneObject* crate =
        content->instantiate("templates/props/crate.json", {3, 0, 13}, Quat::euler(0, 10, 0));
    ASSERT_NE(crate, nullptr);
    crate->setLocalScale({1.2f, 1.5f, 1.2f});
    VigilAI& crouched = gunman("Crouched", {-3, 0, 17}, Decision::TakeCover);
    VigilAI& standing = gunman("Standing", {3.5f, 0, 17.5f}, Decision::TakeCover);
    VigilAI& firing = gunman("Firing", {0.5f, 0, 21}, Decision::AlwaysAttack);

    grit::SceneObject& player = engine.createObject("Player");
    player.setTag("Player");
    player.setLayer(8);
    player.setPosition({0, 0, 1});
    auto& cap = player.addComponent<grit::CapsuleCollider>();
    cap.setRadius(0.3f);
    cap.setHeight(1.8f);
    cap.setCenter({0, 0.9f, 0});
    player.addComponent<grit::Body>().setKinematic(true);
    ASSERT_TRUE(nav.bakeScene(engine));

    grit::SceneObject& cam = engine.createObject("Camera");
    // From behind the gunmen's cover, over the shoulder of the yard.
    cam.setPositionAndRotation({5.5f, 2.6f, 21}, Quat::euler(12, -142, 0));
    auto& camera = cam.addComponent<grit::render::Camera>();
    camera.fieldOfView = 42;
    camera.clearColor = {0.5f, 0.62f, 0.78f, 1};
    grit::SceneObject& sun = engine.createObject("Sun");
    sun.setRotation(Quat::euler(50, 30, 0));
    sun.addComponent<grit::render::Light>();

    // Into cover, then the frame of a shot in the third gunman's burst.
    grit::test::stepSeconds(engine, 6);
    AgentGun& gun = *firing.object().getComponent<AgentGun>();
    int frames = 0;
    for (const int rounds = gun.roundsFired(); gun.roundsFired() == rounds && frames < 600;
         ++frames)
        grit::test::stepFrames(engine, 1);
    grit::test::stepFrames(engine, 1);
    ASSERT_LT(frames, 600) << "no shot";

    const GoingToCoverBehaviour& low = *crouched.object().getComponent<GoingToCoverBehaviour>();
    const GoingToCoverBehaviour& tall = *standing.object().getComponent<GoingToCoverBehaviour>();
    EXPECT_TRUE(low.inCover());
    EXPECT_EQ(low.coverProps().cover->name(), "LowWall");
    EXPECT_EQ(crouched.animManager.currentState, "CoverCrouch");
    EXPECT_TRUE(tall.inCover());
    EXPECT_EQ(tall.coverProps().cover.get(), crate->findChild("Box"));
    EXPECT_EQ(standing.animManager.currentState, "CoverStand");
    EXPECT_TRUE(firing.object().getComponent<CoverShooterBehaviour>()->bursting());

    // Drawn only now: software GL would take most of the test's time over the warm-up.
    grit::render::RenderSystem* rs = grit::setUpEngine(engine, {.parts = grit::kRenderPart}).render;
    ASSERT_TRUE(rs && rs->ok());
    rs->setTargetSize(kWidth, kHeight);
    grit::test::stepFrames(engine, 1);
    grit::render::Image img;
    rs->capture(img);
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    EXPECT_TRUE(grit::test::matchesGolden(img, "cover_gunmen"));
    // Each gunman's crop on its own: a pose or a flash gone wrong is a small part of the frame.
    std::vector<grit::test::GoldenCrop> crops;
    for (VigilAI* g : {&crouched, &standing, &firing}) {
        const Vec3 s =
            camera.worldToScreen(g->object().position() + Vec3{0, 1, 0}, kWidth, kHeight);
        ASSERT_GT(s.z, 0) << g->object().name();
        const int cx = static_cast<int>(s.x), cy = kHeight - 1 - static_cast<int>(s.y);
        crops.push_back({g->object().name(), cx - 35, cy - 55, 70, 110});
    }
    EXPECT_TRUE(grit::test::cropsMatchGolden(img, "cover_gunmen", crops));
}

}  // namespace
}  // namespace game::test
