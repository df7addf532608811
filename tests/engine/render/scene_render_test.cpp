/*
 * Draws small scenes offscreen and checks the result two ways: by the pixels read back and by the
 * renderer's counts of particles, instances, batches and draw calls. The usual path is to build
 * objects and components on an engine, step it so the render system draws, then capture the
 * picture or read the stats. A change made to a component shows only after another step, so tests
 * that compare two states step again between captures. The last tests make their own engine, two
 * of them with their own window, because they depend on when the renderer is added or on the
 * window's size.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/display.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/support/image_compare.h"
#include "tests/support/manual_clock.h"

namespace grit::test {
namespace {

using namespace grit::render;

// The engine owns the render system, and rs is only a pointer into it, so it must not be used once
// the engine is gone. rs stays null when the base fixture skips.
class SceneRenderTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // renderer would be installed although the test is already skipped.
        if (IsSkipped()) return;
        rs = &installRender(engine);
        ASSERT_TRUE(rs->ok());
        // Tests that don't set a size rely on 160 x 120: pixel (80, 60) is the middle of their
        // picture, and the shadow test projects with the same numbers.
        rs->setTargetSize(160, 120);
        rs->setShadowMapSize(512);
    }
    SceneObject& object(const char* name, Vec3 pos, Vec3 scale = {1, 1, 1}) {
        SceneObject& o = engine.createObject(name);
        o.setPosition(pos);
        o.setLocalScale(scale);
        return o;
    }
    // The kind goes straight into the renderer's mesh field, which takes a built-in shape name
    // such as "box" or a model file path. The returned reference lets a test change the renderer
    // before the next step.
    MeshRenderer& mesh(const char* name, const char* kind, Vec3 pos, Color c, Vec3 s = {1, 1, 1}) {
        auto& r = object(name, pos, s).addComponent<MeshRenderer>();
        r.mesh = kind;
        r.color = c;
        return r;
    }
    // A small lit yard: floor, boxes and a sphere casting shadows, a character made of parts,
    // a fountain of particles, an aim line and an impact mark, in light fog.
    void buildYard() {
        // Pitched down 22 degrees from a height of 4, the view's centre line meets the floor about
        // 4 / tan 22° = 9.9 ahead, at z = 1.9, close to the floor's centre at z = 2.
        SceneObject& camObj = object("camera", {0, 4, -8});
        camObj.setRotation(Quat::euler(22, 0, 0));
        Camera& cam = camObj.addComponent<Camera>();
        cam.fog = true;
        // The floor's centre is about 10.8 from the camera (4 down, 10 ahead), so it lies past the
        // start of the fog but far from its end.
        cam.fogStart = 6;
        cam.fogEnd = 30;
        SceneObject& sun = object("sun", {0, 10, 0});
        sun.setRotation(Quat::euler(50, -30, 0));
        sun.addComponent<Light>().shadowDistance = 20;
        mesh("floor", "plane", {0, 0, 2}, Color(0.55f, 0.6f, 0.5f), {2, 1, 2});
        mesh("crate", "box", {-2, 0.5f, 1}, Color(0.8f, 0.5f, 0.2f));
        mesh("crate2", "box", {-2.4f, 1.5f, 1.2f}, Color(0.7f, 0.45f, 0.2f), {0.8f, 0.8f, 0.8f});
        mesh("ball", "sphere", {1.5f, 0.6f, 0}, Color(0.2f, 0.4f, 0.9f), {1.2f, 1.2f, 1.2f});
        mesh("post", "cylinder", {3, 1, 3}, Color(0.6f, 0.6f, 0.65f), {0.5f, 1, 0.5f});
        // A character: a hips bone with a body part and a head part following bones.
        SceneObject& hips = object("hips", {0, 1, 1});
        SceneObject& head = engine.createObject("head", &hips);
        // The offset is relative to the hips at height 1, which puts the head bone at (0, 1.9, 1)
        // in the world.
        head.setLocalPosition({0, 0.9f, 0});
        // The part's own object stays at the origin and has no parent; the bone pointer alone
        // decides where it is drawn.
        auto& body = object("bodyPart", {}).addComponent<MeshRenderer>();
        body.mesh = "capsule";
        body.bone = &hips;
        body.offsetScale = {0.6f, 0.5f, 0.4f};
        body.color = Color(0.8f, 0.2f, 0.2f);
        auto& headPart = object("headPart", {}).addComponent<MeshRenderer>();
        headPart.mesh = "sphere";
        headPart.bone = &head;
        headPart.offsetScale = {0.4f, 0.4f, 0.4f};
        headPart.color = Color(0.95f, 0.8f, 0.65f);
        auto& fx = object("sparks", {1.5f, 1.3f, 0}).addComponent<ParticleSystem>();
        fx.burst = 30;
        fx.rate = 20;
        fx.speed = 2.5f;
        fx.gravity = 0.3f;
        fx.startColor = Color(1, 0.9f, 0.3f, 1);
        fx.endColor = Color(1, 0.2f, 0, 0);
        fx.startSize = 0.25f;
        auto& line = object("aim", {}).addComponent<LineRenderer>();
        // With the object at the origin, these points are the same whether read as local or as
        // world positions.
        line.positions = {{-1, 1.4f, 0}, {2, 1.2f, 5}};
        line.startWidth = 0.08f;
        line.endWidth = 0.04f;
        line.startColor = Color(1, 0.1f, 0.1f, 1);
        // With camera facing off, the object's own rotation counts, and 90 degrees about x lays
        // the mark flat. The 0.01 of height keeps it from fighting with the floor at height 0 for
        // the same depth.
        auto& mark = object("mark", {0.5f, 0.01f, -1}).addComponent<Billboard>();
        mark.faceCamera = false;
        mark.round = true;
        mark.color = Color(0.1f, 0.1f, 0.1f, 0.9f);
        mark.size = {0.6f, 0.6f};
        mark.object().setRotation(Quat::euler(90, 0, 0));
    }
    // Captures into a fresh image each time, so a test can hold pictures from before and after a
    // change side by side.
    Image frame() {
        Image img;
        rs->capture(img);
        return img;
    }
    Engine engine;
    RenderSystem* rs = nullptr;
};

TEST_F(SceneRenderTest, LitYardWithShadowsAndParticlesMatchesTheGoldenImage) {
    // The crop rectangles below are in pixels of this larger picture, so changing the size means
    // new crops and a new golden image.
    rs->setTargetSize(320, 240);
    buildYard();
    stepFrames(engine, 12);  // particles spread out
    Image img = frame();
    EXPECT_TRUE(hasDetail(img, 40));
    EXPECT_TRUE(matchesGolden(img, "render_lit_yard"));
    // Each small feature on its own: any one of them hidden changes 6 to 37 % of its crop.
    EXPECT_TRUE(cropsMatchGolden(img, "render_lit_yard",
                                 {{"particles", 189, 94, 17, 17},
                                  {"aim line", 134, 83, 58, 24},
                                  {"impact mark", 164, 143, 18, 11},
                                  {"character's head", 140, 82, 26, 37}}));
    // The burst alone gives exactly 30, so more than 30 also needs the steady emission to work.
    EXPECT_GT(rs->stats().particles, 30);
    // Floor, two crates, ball, post, body and head make seven; particles, the line and the mark
    // are not counted as instances.
    EXPECT_EQ(rs->stats().instances, 7);
}

// Takes the same view twice with the light's shadow switch as the only difference, then compares
// two floor points between the pictures. Lighting and colour cancel out, so only the shadow can
// explain a change.
TEST_F(SceneRenderTest, ShadowsDarkenTheFloorBehindAnOccluder) {
    // Height 6 and distance 6 at 45 degrees aim the camera exactly at the origin, below the roof.
    object("camera", {0, 6, -6}).setRotation(Quat::euler(45, 0, 0));
    engine.findByName("camera")->addComponent<Camera>();
    SceneObject& sun = object("sun", {});
    sun.setRotation(Quat::euler(90, 0, 0));  // straight down
    Light& light = sun.addComponent<Light>();
    mesh("floor", "plane", {0, 0, 0}, Color::white());
    mesh("roof", "box", {0, 2, 0}, Color::white(), {2, 0.2f, 2});
    // Project the floor point under the roof and one in the open into the picture.
    auto floorPixel = [&](Vec3 p) {
        const Camera& cam = *engine.findByName("camera")->getComponent<Camera>();
        // The aspect must match the target size set in SetUp, or the computed pixels drift
        // sideways from what was drawn.
        Mat4 vp = Mat4::perspective(cam.fieldOfView, 160.0f / 120.0f, cam.nearClip, cam.farClip) *
                  Mat4::inversePose(cam.object().position(), cam.object().rotation());
        Vec3 ndc = vp.transformPoint(p);
        // Maps the -1 to 1 range to pixels and flips y, since image rows count downward. For
        // example, (0.5, 0.5) gives x = 0.75 * 160 = 120 and y = 0.25 * 120 = 30. Points outside
        // the view would give pixels outside the image, so callers must pick visible ones.
        return std::pair<int, int>(static_cast<int>((ndc.x * 0.5f + 0.5f) * 160),
                                   static_cast<int>((0.5f - ndc.y * 0.5f) * 120));
    };
    auto brightness = [&](const Image& img, Vec3 p) {
        auto [x, y] = floorPixel(p);
        const uint8_t* px = img.at(x, y);
        // The sum of three channels runs from 0 to 765, which is the scale for the margins of 100
        // and 6 below.
        return int(px[0]) + px[1] + px[2];
    };
    stepFrames(engine, 1);
    Image shadowed = frame();
    light.shadows = false;
    stepFrames(engine, 1);
    Image open = frame();
    // Under the roof, seen past its edge: dark with shadows, lit without.
    const Vec3 under(0, 0, 0.9f);
    const Vec3 clear(3.5f, 0, 0);
    EXPECT_LT(brightness(shadowed, under), brightness(open, under) - 100);
    EXPECT_NEAR(brightness(shadowed, clear), brightness(open, clear), 6);
}

TEST_F(SceneRenderTest, DrawsAreBatchedByMeshAndMaterial) {
    object("camera", {0, 20, -40}).setRotation(Quat::euler(25, 0, 0));
    engine.findByName("camera")->addComponent<Camera>();
    object("sun", {}).setRotation(Quat::euler(50, 20, 0));
    engine.findByName("sun")->addComponent<Light>();
    const char* kinds[] = {"box", "sphere", "capsule", "cylinder"};
    // Gives 50 instances of each shape on a 20 by 10 grid, with seven colours spread over them. If
    // colour split batches, the count below would be well above four.
    for (int i = 0; i < 200; ++i)
        mesh("m", kinds[i % 4], {float(i % 20) * 2 - 20, 0.5f, float(i / 20) * 2},
             Color(float(i % 7) / 7, 0.5f, 0.5f));
    for (int i = 0; i < 3; ++i)
        object("fx", {float(i), 1, 0}).addComponent<ParticleSystem>().burst = 5;
    stepFrames(engine, 2);
    // 4 meshes: 4 shadow draws + 4 main draws (colour is per instance) + 1 for all effects.
    EXPECT_EQ(rs->stats().batches, 4);
    EXPECT_EQ(rs->stats().drawCalls, 9);
    EXPECT_EQ(rs->stats().instances, 200);
    // Unlit and non-casting meshes form their own batches; a switched-off one is not drawn.
    MeshRenderer& flat = mesh("flat", "box", {0, 3, 0}, Color::red());
    flat.lit = false;
    mesh("ghost", "box", {0, 4, 0}, Color::red()).castShadows = false;
    mesh("off", "box", {0, 5, 0}, Color::red()).object().setActive(false);
    stepFrames(engine, 1);
    // Box meshes now fall into three groups: lit casters, unlit and non-casting. That makes 4 + 2
    // = 6 batches and 200 + 2 = 202 instances, with the inactive box in neither count.
    EXPECT_EQ(rs->stats().batches, 6);
    EXPECT_EQ(rs->stats().instances, 202);
}

TEST_F(SceneRenderTest, ScreenshotsWriteThePictureAndReportFailure) {
    buildYard();
    const std::string path =
        (std::filesystem::temp_directory_path() / "gritline_render_shot.png").string();
    // The request is only noted here; the file is written while the next frame is stepped.
    rs->requestScreenshot(path);
    stepFrames(engine, 1);
    ASSERT_TRUE(rs->screenshotTaken()) << rs->screenshotError();
    Image back;
    std::string error;
    ASSERT_TRUE(readPng(path, back, error)) << error;
    EXPECT_EQ(back.width, 160);
    EXPECT_TRUE(hasDetail(back));
    // Captured without another step, so the scene, particles included, has not moved since the
    // file was written and the two pictures can be required to match exactly.
    Image direct = frame();
    EXPECT_EQ(compareImages(back, direct, {0, 0}).differing, 0);
    std::filesystem::remove(path);

    LogCapture log;
    // The earlier request succeeded, so this one also checks that a failure resets the taken flag.
    rs->requestScreenshot("/nonexistent-dir/shot.png");
    stepFrames(engine, 1);
    EXPECT_FALSE(rs->screenshotTaken());
    EXPECT_NE(rs->screenshotError().find("/nonexistent-dir/shot.png"), std::string::npos);
    EXPECT_TRUE(log.contains(LogLevel::Error, "screenshot failed"));
}

TEST_F(SceneRenderTest, MissingMeshAndTextureFilesAreLoggedOnceAndDrawnPlain) {
    object("camera", {0, 0, -5}).addComponent<Camera>();
    LogCapture log;
    auto& r = mesh("thing", "models/absent.obj", {}, Color::white());
    r.texture = "textures/absent.png";
    // Three frames give a retry the chance to log again; a count of one shows that a failed load
    // is remembered.
    stepFrames(engine, 3);
    EXPECT_EQ(log.count("models/absent.obj"), 1);
    EXPECT_EQ(log.count("textures/absent.png"), 1);
    EXPECT_EQ(rs->stats().instances, 1);
}

TEST_F(SceneRenderTest, CameraWithHighestDepthDrawsAndNoCameraClearsToBlack) {
    // Nothing but cameras exists in this test, so the middle pixel is simply the clear colour of
    // whichever camera drew.
    stepFrames(engine, 1);
    Image none = frame();
    EXPECT_EQ(none.at(80, 60)[0], 0);
    auto& a = object("a", {}).addComponent<Camera>();
    a.clearColor = Color(1, 0, 0, 1);
    auto& b = object("b", {}).addComponent<Camera>();
    b.clearColor = Color(0, 0, 1, 1);
    b.depth = 1;
    stepFrames(engine, 1);
    EXPECT_EQ(frame().at(80, 60)[2], 255);
    // With the deeper camera disabled, the choice falls back to the other one, whose clear colour
    // is red.
    b.setEnabled(false);
    stepFrames(engine, 1);
    EXPECT_EQ(frame().at(80, 60)[0], 255);
}

// Uses the plain GL fixture because the scene fixture would install the renderer first. Here the
// camera and mesh exist before the system is added, so it has to pick up components that are
// already live.
TEST_F(GlTest, ComponentsLiveBeforeTheRendererIsInstalledAreDrawnAndTexturesSample) {
    Engine engine;
    SceneObject& cam = engine.createObject("cam");
    cam.setPosition({0, 0, -2});
    cam.addComponent<Camera>().clearColor = Color::black();
    SceneObject& q = engine.createObject("quad");
    auto& r = q.addComponent<MeshRenderer>();
    r.mesh = "quad";
    // Unlit, so the pixels carry the texture's colours without any light changing them.
    r.lit = false;
    // A 2x1 texture: red on the left, green on the right.
    Image tex;
    tex.width = 2;
    tex.height = 1;
    tex.pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    const std::string path =
        (std::filesystem::temp_directory_path() / "gritline_render_tex.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, tex, error)) << error;
    r.texture = path;
    auto& rs = engine.addSystem(std::make_unique<RenderSystem>());  // after the components
    rs.setTargetSize(160, 120);
    stepFrames(engine, 1);
    EXPECT_EQ(rs.stats().instances, 1);
    Image img;
    rs.capture(img);
    // Columns 70 and 90 lie ten pixels either side of the centre, clear of the seam where
    // filtering could blend red and green.
    EXPECT_GT(img.at(70, 60)[0], 200);  // left half of the quad
    EXPECT_LT(img.at(70, 60)[1], 60);
    EXPECT_GT(img.at(90, 60)[1], 200);  // right half
    std::filesystem::remove(path);
}

TEST(RenderScaleTest, AReducedResolutionIsDrawnSmallAndStretchedOverTheWindow) {
    std::string error;
    // Declared before the engine and the display, so it is destroyed after them and the raw
    // pointer held by the display stays valid.
    auto window = offscreenWindow(200, 100, error);
    if (!window) GTEST_SKIP() << error;
    Engine engine;
    auto display = std::make_shared<Display>(window.get());
    engine.provide<Display>(display);
    auto& rs = engine.addSystem(std::make_unique<RenderSystem>());
    SceneObject& cam = engine.createObject("cam");
    cam.setPosition({0, 0, -2});
    cam.addComponent<Camera>().clearColor = Color::black();
    auto& r = engine.createObject("left").addComponent<MeshRenderer>();
    r.lit = false;
    r.color = Color(0, 1, 0, 1);
    r.object().setPosition({-1, 0, 0});
    display->requestResolution(50, 25);
    stepFrames(engine, 1);
    EXPECT_EQ(rs.targetWidth(), 50);
    Image small;
    rs.capture(small);
    EXPECT_EQ(small.width, 50);
    EXPECT_EQ(small.height, 25);
    Image full;
    // The capture above read the renderer's small target; framebuffer 0 is the window itself,
    // which holds the stretched copy.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    readFramebuffer(200, 100, full);  // the window after the stretch
    int greenSmall = 0, greenFull = 0;
    // Starts at 1 and moves by 4 to visit only the green byte of each RGBA pixel.
    for (size_t i = 1; i < small.pixels.size(); i += 4)
        greenSmall += small.pixels[i] > 200;
    for (size_t i = 1; i < full.pixels.size(); i += 4)
        greenFull += full.pixels[i] > 200;
    // Without this floor the next check would pass on two empty pictures, 0 against 0.
    EXPECT_GT(greenSmall, 20);
    // Each small pixel should cover 4 * 4 = 16 window pixels: 100 green ones would mean 1600, give
    // or take 400 for edges softened by the stretch.
    EXPECT_NEAR(greenFull, greenSmall * 16, greenSmall * 4);  // 4× in each direction
    // A request of 0 by 0 goes back to the window's own size.
    display->requestResolution(0, 0);
    stepFrames(engine, 1);
    EXPECT_EQ(rs.targetWidth(), 200);
}

TEST(RenderOverlayTest, F3TogglesTheDebugOverlayDrawnOverTheFrame) {
    std::string error;
    auto window = offscreenWindow(400, 200, error);
    if (!window) GTEST_SKIP() << error;
    Engine engine;
    auto& in = engine.addSystem(std::make_unique<input::InputSystem>());
    auto& rs = engine.addSystem(std::make_unique<RenderSystem>());
    rs.setTargetSize(400, 200);
    engine.createObject("cam").addComponent<Camera>().clearColor = Color::black();
    // The scene is only a black clear, so any bright green pixel in this top left region must come
    // from the overlay.
    auto lit = [&] {
        Image img;
        rs.capture(img);
        int n = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 340; ++x)
                n += img.at(x, y)[1] > 200;
        return n;
    };
    stepFrames(engine, 1);
    EXPECT_EQ(lit(), 0);
    in.queue(input::InputEvent::key(input::EventType::KeyDown, input::Key::F3));
    stepFrames(engine, 1);
    EXPECT_TRUE(rs.overlayVisible());
    EXPECT_GT(lit(), 300);  // text in the panel
    // The release makes the following key down a new press instead of a key still held, so the
    // overlay toggles once more.
    in.queue(input::InputEvent::key(input::EventType::KeyUp, input::Key::F3));
    in.queue(input::InputEvent::key(input::EventType::KeyDown, input::Key::F3));
    stepFrames(engine, 1);
    EXPECT_FALSE(rs.overlayVisible());
    EXPECT_EQ(lit(), 0);
}

}  // namespace
}  // namespace grit::test
