// The three character templates loaded as the game loads them, posed by their controllers
// and drawn offscreen: the picture must match its golden image.
#include <gtest/gtest.h>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/support/image_compare.h"

namespace grit::test {
namespace {

using namespace grit::render;

// Places three character templates side by side, sets each animator to a named state at a fixed
// time, and draws them with a single step of zero length so that the picture does not depend on
// timing. The image is then compared whole and by crops around the heads. Each Pose row gives a
// template, its place along x, the state and the time within it.
struct Pose {
    const char* templ;
    float x;
    const char* state;
    float time;
};

class CharactersTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it sets up rendering.
        if (IsSkipped()) return;
        rs = setUpEngine(engine, {.parts = kContentPart | kAnimationPart | kRenderPart}).render;
        ASSERT_TRUE(rs->ok());
        // The crop rectangles below are in pixels of this size, and the golden image was drawn
        // with it, so a change here needs both renewed.
        rs->setTargetSize(320, 240);
        rs->setShadowMapSize(1024);
    }
    SceneObject& object(const char* name, Vec3 pos, Quat rot = {}) {
        SceneObject& o = engine.createObject(name);
        o.setPositionAndRotation(pos, rot);
        return o;
    }
    Engine engine;
    RenderSystem* rs = nullptr;
};

TEST_F(CharactersTest, ThreeCharactersInAPoseMatchTheGoldenImage) {
    ContentLibrary& content = *engine.service<ContentLibrary>();
    object("camera", {0, 1.45f, -4.2f}, Quat::euler(8, 0, 0)).addComponent<Camera>().fieldOfView =
        45;
    object("sun", {0, 8, 0}, Quat::euler(50, 35, 0)).addComponent<Light>();
    auto& floor = object("floor", {0, 0, 1}).addComponent<MeshRenderer>();
    floor.mesh = "plane";
    floor.color = Color(0.55f, 0.58f, 0.52f);

    const Pose poses[] = {
        {"templates/enemy_grunt.json", -1.35f, "Attack", 0.5f},
        {"templates/player_body.json", 0, "PunchLeft", 0.42f},
        {"templates/enemy_brute.json", 1.45f, "Surprised", 0.45f},
    };
    std::vector<Animator*> animators;
    for (const Pose& p : poses) {
        // The half turn makes the characters face the camera, which stands at negative z and looks
        // towards them.
        SceneObject* c = content.instantiate(p.templ, {p.x, 0, 0}, Quat::euler(0, 180, 0));
        ASSERT_NE(c, nullptr) << p.templ;
        Animator* a = c->getComponent<Animator>();
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isReady()) << p.templ;
        // Checks each humanoid bone by index, so a failure names the template and the bone number
        // that was not found.
        for (int b = 0; b < kHumanoidBoneCount; ++b)
            EXPECT_NE(a->bone(static_cast<HumanoidBone>(b)), nullptr) << p.templ << " " << b;
        a->play(p.state, p.time);
        animators.push_back(a);
    }
    engine.step(0);  // evaluate at the chosen times and draw
    // Index 1 is the player body, the second row of poses; the step must not have moved it on to
    // another state.
    EXPECT_EQ(animators[1]->currentState().name, "PunchLeft");
    Image img;
    rs->capture(img);
    EXPECT_TRUE(hasDetail(img, 40));
    EXPECT_TRUE(matchesGolden(img, "anim_characters"));
    // Hidden, a head changes 13 to 24 % of its crop.
    EXPECT_TRUE(cropsMatchGolden(img, "anim_characters",
                                 {{"grunt's head", 35, 48, 40, 40},
                                  {"player's head", 135, 45, 40, 40},
                                  {"brute's head", 235, 38, 45, 42}}));
    // 19 parts per character and the floor.
    EXPECT_EQ(rs->stats().instances, 3 * 19 + 1);
}

}  // namespace
}  // namespace grit::test
