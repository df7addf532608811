// The patrol level drawn offscreen with the agents' debug view on: the picture shows the cones
// (normal agents in green) and the lines. GRITLINE_AI_PICTURE=file.png writes it for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/anim/animation_system.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"
#include "game/ai/ai_debug_overlay.h"
#include "game/registry.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/support/image_compare.h"
#include "tests/support/manual_clock.h"

namespace game::test {
namespace {

using grit::Quat;
using grit::Vec3;

// Builds the patrol level in a full engine, steps it for 30 frames and checks the rendered result.
// The fixture supplies the engine, and the test adds the overlay, loads the level and bakes its
// navmesh before driving each VigilAI by hand. The checks then go from the overlay's line count to
// the pixels of the captured image.
class PatrolPicture : public grit::test::GlTest {
  protected:
    grit::Engine engine;
};

TEST_F(PatrolPicture, PatrolLevelWithTheDebugViewShowsConesAndPaths) {
    if (IsSkipped()) return;
    const grit::EngineSystems systems = grit::setUpEngine(
        engine, {.parts = grit::kContentPart | grit::kPhysicsPart | grit::kNavPart |
                          grit::kAnimationPart | grit::kAudioPart});
    // Must come before the template is instantiated, because templates name their components by
    // type.
    registerGameTypes(engine.types());
    grit::ContentLibrary& content = *systems.content;
    grit::NavWorld& nav = *systems.nav;
    auto& overlay = engine.addSystem(std::make_unique<AiDebugOverlay>());
    overlay.forceVisible = true;
    grit::render::RenderSystem* rs = grit::setUpEngine(engine, {.parts = grit::kRenderPart}).render;
    ASSERT_TRUE(rs->ok());
    rs->setTargetSize(320, 240);

    grit::SceneObject& group = engine.createObject("Level_05");
    ASSERT_NE(content.instantiate("templates/levels/level5_patrol.json", &group), nullptr);
    // Baked after the level is instantiated, so that its geometry is there to bake.
    ASSERT_TRUE(nav.bakeScene(engine));
    grit::SceneObject& cam = engine.createObject("Camera");
    // High up and pitched 58 degrees: the central ray meets y = 0 about 34 / tan 58° = 21 units
    // ahead, near z = -3.
    cam.setPositionAndRotation({0, 34, -24}, Quat::euler(58, 0, 0));
    cam.addComponent<grit::render::Camera>().fieldOfView = 60;
    engine.createObject("Sun").addComponent<grit::render::Light>();
    engine.findByName("Sun")->setRotation(Quat::euler(50, 30, 0));

    // Walk the patrols a little so the paths show.
    std::vector<VigilAI*> agents;
    engine.findAll(agents);
    for (int f = 0; f < 30; ++f) {
        for (VigilAI* a : agents) {
            // A route agent picks a point only while its index is negative; a randomizing one
            // draws its spot on frame 0 alone. Both come before MoveTo, which is passed
            // endDestination.
            if (a->waypointIndex < 0 && !a->waypoints.randomize) a->NextWayPoint();
            if (a->waypoints.randomize && f == 0) a->RandomNavMeshLocation();
            a->MoveTo(a->endDestination, 2.5f, 5, "Walk", 0.2f, "front", 0);
        }
        grit::test::stepFrames(engine, 1);
    }
    EXPECT_EQ(overlay.linesShown(), 18);  // cone, path and target line of each of the six agents
    grit::render::Image img;
    rs->capture(img);
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    int green = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            // Adds 1 for a match and 0 otherwise: (100, 200, 120) counts, (130, 200, 120) has too
            // much red.
            green += p[1] > 180 && p[0] < 120 && p[2] < 140;
        }
    EXPECT_GT(green, 50);  // the normal agents' cones
    // Without the variable no file is written; with it, a failed write fails the test.
    if (const char* out = std::getenv("GRITLINE_AI_PICTURE")) {
        std::string werr;
        EXPECT_TRUE(grit::render::writePng(out, img, werr)) << werr;
    }
}

}  // namespace
}  // namespace game::test
