/*
 * Runs the app loop on a real engine, with and without a window, an input system, a replay and a
 * recorder. A small component notes the frame time and the Jump button in each frame, so the
 * checks look at what game code would see. The results then tell how many frames ran and whether a
 * quit ended them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "tests/support/shipped_input_map.h"

namespace grit {
namespace {

namespace fs = std::filesystem;
using input::EventType;
using input::InputEvent;

struct FrameLog : Component {
    std::vector<double> dts;
    std::vector<bool> jump;
    void onFrame() override {
        dts.push_back(engine().time().unscaledDeltaTime);
        // The headless test runs without an input system, so the pointer may be null; such a frame
        // counts as no jump.
        const input::Input* in = input::inputOf(engine());
        jump.push_back(in && in->buttonDown("Jump"));
    }
};

TEST(WindowAppLoopTest, ReplayFeedsRecordedTimesAndEventsAndRecordingCopiesThem) {
    // Hex floats are exact: 0x1p-6 is 1/64, so the frame times can be compared with == and written
    // back as the same text. The number after the time counts the event lines that follow.
    const std::string text =
        "gritline-input-recording 1\n"
        "frame 0x1p-6 0\n"
        "frame 0x1p-5 1\n"
        "e keydown 6 0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 -\n"
        "frame 0x1p-4 0\n"
        "end 3\n";
    input::InputReplay replay;
    std::string error;
    ASSERT_TRUE(replay.loadText(text, "t.rec", error)) << error;
    const std::string out = (fs::temp_directory_path() / "gritline_loop_copy.rec").string();
    input::InputRecorder recorder;
    ASSERT_TRUE(recorder.open(out, error));

    Engine engine;
    auto& in = engine.addSystem(std::make_unique<input::InputSystem>(test::shippedInputMap()));
    auto& log = engine.createObject("log").addComponent<FrameLog>();
    std::vector<std::pair<int64_t, bool>> calls;
    AppLoopOptions o;
    o.replay = &replay;
    o.recorder = &recorder;
    // Zero sets no frame limit, so the end of the replay has to stop the loop.
    o.frames = 0;
    o.beforeFrame = [&](int64_t f, bool last) { calls.emplace_back(f, last); };
    AppLoopResult r = runAppLoop(engine, nullptr, &in, o);
    // The recorder must be closed before its file is read back, or the end may be missing.
    ASSERT_TRUE(recorder.close());
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(log.dts, (std::vector<double>{1.0 / 64, 1.0 / 32, 1.0 / 16}));
    EXPECT_EQ(log.jump, (std::vector<bool>{false, true, false}));  // key 6 is F: Jump
    // Frames count from 0, so the last of three is 2, and it alone needs the flag set here.
    EXPECT_EQ(calls.back(), (std::pair<int64_t, bool>{2, true}));
    EXPECT_FALSE(calls.front().second);
    std::ifstream copy(out);
    std::stringstream ss;
    ss << copy.rdbuf();
    EXPECT_EQ(ss.str(), text);
    fs::remove(out);
}

TEST(WindowAppLoopTest, HeadlessRunsUseTheFixedFrameTimeAndStopOnQuit) {
    Engine engine;
    auto& log = engine.createObject("log").addComponent<FrameLog>();
    AppLoopOptions o;
    o.frames = 5;
    o.headlessFrameTime = 0.01;
    EXPECT_EQ(runAppLoop(engine, nullptr, nullptr, o).frames, 5);
    EXPECT_EQ(log.dts, std::vector<double>(5, 0.01));
    struct Quitter : Component {
        void onFrame() override { engine().requestQuit(); }
    };
    engine.createObject("q").addComponent<Quitter>();
    // Again no limit: the quit request ends the run, and the frame that made it still counts,
    // giving 1.
    o.frames = 0;
    AppLoopResult r = runAppLoop(engine, nullptr, nullptr, o);
    EXPECT_EQ(r.frames, 1);
    EXPECT_TRUE(r.quitRequested);
}

TEST(WindowAppLoopTest, OffscreenWindowGivesAGlContextWithoutADisplay) {
    WindowOptions o;
    o.offscreen = true;
    o.width = 200;
    o.height = 100;
    std::string error;
    auto w = Window::create(o, error);
    if (!w) GTEST_SKIP() << "no offscreen GL here: " << error;
    EXPECT_EQ(w->width(), 200);
    EXPECT_EQ(w->height(), 100);
    EXPECT_NE(w->glDescription().find("OpenGL"), std::string::npos);
    std::vector<InputEvent> events;
    w->pollEvents(events);  // nothing pending offscreen, and nothing breaks
    w->toggleFullscreen();  // ignored offscreen
    EXPECT_FALSE(w->fullscreen());
    w->swap();

    // A windowed loop tells the input state the drawable size from its first frame on.
    Engine engine;
    auto& in = engine.addSystem(std::make_unique<input::InputSystem>(test::shippedInputMap()));
    AppLoopOptions loop;
    loop.frames = 2;
    EXPECT_EQ(runAppLoop(engine, w.get(), &in, loop).frames, 2);
    EXPECT_EQ(in.state().screenWidth(), 200);
    EXPECT_EQ(in.state().screenHeight(), 100);
}

}  // namespace
}  // namespace grit
