// Recorded input is read back for replays: the loader must take any bytes without crashing, and
// a recording it accepts must write back, frame for frame, to one that loads the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_recording.h"
#include "tests/fuzz/work_dir.h"

namespace {
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    grit::log::setConsoleEnabled(false);
    g_dir = grit::fuzz::makeWorkDir("recording");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace grit::input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputReplay replay;
    std::string error;
    if (!replay.loadText(text, "fuzz.rec", error)) {
        if (error.empty() || replay.frameCount() != 0) std::abort();
        return 0;
    }
    const std::string file = g_dir + "/again.rec";
    InputRecorder recorder;
    if (!recorder.open(file, error)) std::abort();
    for (size_t i = 0; i < replay.frameCount(); ++i)
        recorder.frame(replay.frame(i).events, replay.frame(i).dt);
    if (!recorder.close()) std::abort();
    InputReplay again;
    if (!again.load(file, error) || again.frameCount() != replay.frameCount()) std::abort();
    for (size_t i = 0; i < again.frameCount(); ++i)
        if (again.frame(i).dt != replay.frame(i).dt ||
            again.frame(i).events.size() != replay.frame(i).events.size())
            std::abort();
    return 0;
}
