/*
 * Checks that a recorded run can be replayed exactly and that damaged recordings are refused. The
 * run function drives an engine from a source of events and frame times, optionally passing each
 * frame to a recorder first. One test runs a scripted player live, loads the recording and runs it
 * again, then compares position, rotation and log. The other cuts and alters recording texts, and
 * expects an error that names the place and a replay left without frames.
 */
#include "engine/input/input_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "tests/support/hostile_files.h"
#include "tests/support/shipped_input_map.h"

namespace grit::input {
namespace {

namespace fs = std::filesystem;
using E = EventType;

// Only builds a path; no file is created. The test's name in it keeps tests from writing over one
// another's files.
std::string tempFile(const char* name) {
    return (fs::temp_directory_path() /
            (std::string("gritline_rec_") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name))
        .string();
}

// Reads in binary so that the text can be cut at exact byte positions below. A file that can't be
// opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A little player: walks by the axes, looks with the mouse, logs its presses with positions.
struct Walker : Component {
    void onFrame() override {
        const Input* in = inputOf(engine());
        const float dt = engine().time().deltaTime;
        // Movement depends on the frame time, so a dt that was rounded in the recording would
        // shift the final position.
        object().translate(Vec3(in->axis("Horizontal"), 0, in->axis("Vertical")) * (4 * dt));
        object().rotateLocal({0, in->axis("Mouse X"), 0});
        if (in->buttonDown("Jump")) {
            Vec3 p = object().position();
            log::info("jump at " + std::to_string(p.x) + "," + std::to_string(p.z) + " frame " +
                      std::to_string(engine().frame()));
        }
        if (in->touches().size() && in->touches()[0].phase == TouchPhase::Began)
            log::info("touch " + std::to_string(in->touches()[0].position.x));
        // Draws one random number in each frame. A replay whose random sequence differed from the
        // live run would be likely to log "rare" on other frames.
        if (engine().random().range(0.0f, 1.0f) < 0.01f) log::info("rare");
    }
};

// What two runs are compared by: the player's final pose and the log lines in order.
struct RunResult {
    Vec3 position;
    Quat rotation;
    std::vector<std::string> log;
};

// Runs frames from a source that gives each frame's events and real time; the same path the
// app loop takes.
template <class Source>
RunResult run(Source&& nextFrame, InputRecorder* recorder) {
    // Set up before the engine, so lines logged while the engine and the player are built are
    // captured as well.
    LogCapture capture;
    // Both runs start from the same 7; the script and the recording supply what differs from frame
    // to frame.
    Engine engine({7});
    auto& input = engine.addSystem(std::make_unique<InputSystem>(test::shippedInputMap()));
    SceneObject& player = engine.createObject("player");
    player.addComponent<Walker>();
    // Reused from frame to frame, so a source must clear or overwrite it, or old events would be
    // sent again.
    std::vector<InputEvent> events;
    double dt = 0;
    while (nextFrame(events, dt)) {
        // Records exactly what the engine is about to get, before the step uses it. A replay
        // passes null here.
        if (recorder) recorder->frame(events, dt);
        input.queue(events);
        engine.step(dt);
    }
    return {player.position(), player.rotation(), capture.texts()};
}

TEST(InputRecordingTest, ARecordedRunReplaysToTheIdenticalState) {
    const std::string path = tempFile("run.rec");
    // Uneven real frame times and a mix of every kind of event.
    int frame = 0;
    auto live = [&](std::vector<InputEvent>& ev, double& dt) {
        ev.clear();
        if (frame == 200) return false;
        // Swings between about 12.7 and 20.7 ms, so a replay that assumed a fixed frame length
        // would end elsewhere.
        dt = 1.0 / 60 + 0.004 * std::sin(frame * 0.37);
        if (frame == 3) ev.push_back(InputEvent::key(E::KeyDown, Key::W));
        if (frame == 40) ev.push_back(InputEvent::key(E::KeyDown, Key::D));
        // F is bound to Jump. Going down and up within one frame must still count as a press, on
        // frames 0, 17, 34 and so on up to 187.
        if (frame % 17 == 0) {
            ev.push_back(InputEvent::key(E::KeyDown, Key::F));
            ev.push_back(InputEvent::key(E::KeyUp, Key::F));
        }
        if (frame % 5 == 0) ev.push_back(InputEvent::mouseMove(100.25f, 80, 3.5f, -1));
        if (frame == 90) ev.push_back(InputEvent::key(E::KeyUp, Key::W));
        if (frame == 120) ev.push_back(InputEvent::touch(E::TouchDown, 0, 321.5f, 200));
        // Released one frame after the touch began: within a single frame the touch would show as
        // ended, and Walker would not log it.
        if (frame == 121) ev.push_back(InputEvent::touch(E::TouchUp, 0, 321.5f, 200));
        if (frame == 150) {
            InputEvent t = InputEvent::of(E::Text);
            std::strcpy(t.text, "ok");
            ev.push_back(t);
            ev.push_back(InputEvent::padAxis(PadAxis::LeftX, -0.7f));
        }
        ++frame;
        return true;
    };
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, error)) << error;
    RunResult original = run(live, &recorder);
    // Closed before loading, because a recording without its end line is refused as truncated.
    ASSERT_TRUE(recorder.close());

    InputReplay replay;
    ASSERT_TRUE(replay.load(path, error)) << error;
    EXPECT_EQ(replay.frameCount(), 200u);
    auto replayed = [&](std::vector<InputEvent>& ev, double& dt) {
        const RecordedFrame* f = nullptr;
        if (!replay.next(f)) return false;
        // Copies the frame's events, as the replay hands out a pointer to const.
        ev = f->events;
        dt = f->dt;
        return true;
    };
    RunResult again = run(replayed, nullptr);
    // Exact equality, with no tolerance: the replay must feed the same bits, not nearly the same
    // times.
    EXPECT_EQ(again.position, original.position);
    EXPECT_EQ(again.rotation, original.rotation);
    EXPECT_EQ(again.log, original.log);
    // Together with the position check, this rules out two runs that match only because nothing
    // happened.
    EXPECT_GT(original.log.size(), 5u);
    EXPECT_NE(original.position, Vec3());
    fs::remove(path);
}

TEST(InputRecordingTest, ForeignNewerTruncatedAndCorruptFilesAreClearErrors) {
    const std::string path = tempFile("good.rec");
    {
        InputRecorder r;
        std::string error;
        ASSERT_TRUE(r.open(path, error));
        // Gives six lines of text: the header, a frame line with its two events, a frame line
        // without events and the end line.
        r.frame(std::vector<InputEvent>{InputEvent::key(E::KeyDown, Key::A), InputEvent::wheel(-1)},
                0.016);
        r.frame({}, 0.017);
        ASSERT_TRUE(r.close());
    }
    const std::string good = readAll(path);
    fs::remove(path);
    struct Case {
        std::string text;
        std::string expect;
    };
    // Ends before the first frame's second event, though its frame line still promises two.
    const std::string firstFrameEnd = good.substr(0, good.find("e wheel"));
    const Case cases[] = {
        {"", "rec:1: empty file"},
        {"{\"format\": \"gritline-scene\"}\n", "rec:1: not an input recording"},
        {"gritline-input-recording 2\nend 0\n", "rec:1: unsupported recording version 2"},
        {good.substr(0, good.rfind("end")), "truncated recording: no end line"},
        {good.substr(0, good.size() - 1), "the last line is cut short"},
        {good.substr(0, good.find("e wheel") + 9), "bad event line"},
        {firstFrameEnd + "end 1\n", "rec:4: frame 0 is missing events"},
        {"gritline-input-recording 1\nframe 0x1p-6 1\ne keydown 9999 0 0 0 0 0 0 -\nend 1\n",
         "rec:3: bad event code"},
        {"gritline-input-recording 1\nframe 0x1p-6 1\ne warp 0 0 0 0 0 0 0 -\nend 1\n",
         "rec:3: unknown event type \"warp\""},
        {"gritline-input-recording 1\nframe nan 0\nend 1\n", "rec:2: bad frame line"},
        // A double beyond the float range would replay as an infinite position.
        {"gritline-input-recording 1\nframe 0x1p-6 1\ne mousemove 0 0 0x1p+200 0 0 0 0 -\nend 1\n",
         "rec:3: bad number"},
        {"gritline-input-recording 1\nframe 0x1p-6 0\nend 3\n", "rec:3: end line counts 3"},
        {"gritline-input-recording 1\nend 0\nframe 0x1p-6 0\n", "rec:3: text after the end line"},
    };
    for (const Case& c : cases) {
        InputReplay replay;
        std::string error;
        EXPECT_FALSE(replay.loadText(c.text, "rec", error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
        // A refused recording must not leave behind the frames read before the fault.
        EXPECT_EQ(replay.frameCount(), 0u);
    }
    InputReplay replay;
    std::string error;
    ASSERT_TRUE(replay.loadText(good, "rec", error)) << error;
    ASSERT_EQ(replay.frameCount(), 2u);
    // 0.016 has no exact binary form, yet it must come back from the text as the same double.
    EXPECT_EQ(replay.frame(0).dt, 0.016);
    EXPECT_EQ(replay.frame(0).events[1].type, E::MouseWheel);
    EXPECT_EQ(replay.frame(0).events[1].dy, -1.0f);
    InputReplay missing;
    EXPECT_FALSE(missing.load(tempFile("absent.rec"), error));
    EXPECT_NE(error.find("absent.rec"), std::string::npos);
    // A FIFO or a device given as the recording is refused at once, never waited on or read
    // without end.
    for (const grit::test::SpecialFile& special : grit::test::specialFiles()) {
        const std::string path = tempFile("special.rec");
        // Removes a leftover first, so that the special file can be made under this name.
        std::remove(path.c_str());
        special.make(path);
        InputReplay replay;
        EXPECT_FALSE(replay.load(path, error)) << special.what;
        EXPECT_NE(error.find(path + ": not a regular file"), std::string::npos) << error;
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace grit::input
