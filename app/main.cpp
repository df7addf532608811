// The gritline executable: the game in a window, or headless for scripted runs.
#include <cstdio>
#include <memory>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/display.h"
#include "engine/platform/window.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/ui_system.h"
#include "game/bootstrap.h"

namespace {

// Six hundred frames of 1/60 s come to 10 seconds, the length of a headless run given neither a
// frame count nor a replay.
constexpr double kHeadlessFrameTime = 1.0 / 60.0;
constexpr int64_t kHeadlessDefaultFrames = 600;

}  // namespace

// Works in order of need: options, window, engine, game, renderer, input files, scene, then the
// frame loop and the closing reports. The exit status is 2 for a bad command line, 1 for a failed
// start or a report that could not be delivered, and 0 otherwise. The window is declared before
// the engine, so this reference to it is dropped only after the engine has been destroyed.
int main(int argc, char** argv) {
    std::string error;
    std::optional<app::Options> options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "gritline: %s\n", error.c_str());
        return 2;
    }
    // Help is looked at only after the whole command line has parsed, so --help beside an unknown
    // flag still ends with status 2.
    if (options->help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    if (options->verbose) grit::log::setConsoleLevel(grit::LogLevel::Debug);

    // The window (and GL context) first: the renderer needs it, and a failure is one clear line.
    std::shared_ptr<grit::Window> window;
    if (!options->headless) {
        grit::WindowOptions wo;
        wo.offscreen = options->offscreen;
        // The parser accepts --window only when both sides are from 64 to 16384, so a positive
        // width means the height is set too.
        if (options->windowWidth > 0) {
            wo.width = options->windowWidth;
            wo.height = options->windowHeight;
        }
        std::unique_ptr<grit::Window> w = grit::Window::create(wo, error);
        if (!w && !options->headlessFallback) {
            std::fprintf(stderr, "gritline: %s (try --headless)\n", error.c_str());
            return 1;
        }
        if (!w) {
            std::fprintf(stderr, "gritline: %s; running headless\n", error.c_str());
            // Later steps read this flag as well as the window pointer, so a fallback run gets the
            // headless game setup and the 600-frame default.
            options->headless = true;
        }
        window = std::move(w);
    }

    grit::Engine engine({options->seed});
    // The screen as the game sees it, headless too.
    const bool sized = options->windowWidth > 0;
    // Display is handed a bare pointer, null without a window, so it does not keep the window
    // alive; the shared pointer in main does.
    engine.provide<grit::Display>(sized ? std::make_shared<grit::Display>(window.get(),
                                                                          options->windowWidth,
                                                                          options->windowHeight)
                                        : std::make_shared<grit::Display>(window.get()));
    game::GameSetup setup;
    setup.dataDir = options->dataDir;
    setup.headless = options->headless;
    setup.startLevel = options->level;
    setup.winAfterSeconds = options->winAfterSeconds;
    setup.noAds = options->noAds;
    setup.mobile = options->mobile;
    setup.reachability = options->reachability;
    setup.bundleUrl = options->bundleUrl;
    setup.bundleSha256 = options->bundleSha256;
    // Recorded input must meet the same frames when it is replayed.
    setup.finishDownloadsWithinFrame = !options->replay.empty() || !options->record.empty();
    // Every field of setup must be filled in before this call, and beginRun is given the same
    // values once the scene is loaded.
    game::installGame(engine, setup);
    if (!window && sized)
        if (auto* ui = engine.system<grit::UiSystem>())
            ui->setScreenSize(options->windowWidth, options->windowHeight);
    // Input is the first of the engine's systems, so every frame starts from its own events;
    // the game has given it the shipped map with the player's rebinding over it.
    auto& input = *engine.system<grit::input::InputSystem>();

    // Stays null without a window, and the screenshot code below uses that to tell whether
    // anything could have been drawn.
    grit::render::RenderSystem* renderer = nullptr;
    if (window) {
        engine.provide<grit::Window>(window);
        renderer = grit::setUpEngine(engine, {.parts = grit::kRenderPart}).render;
        // The headless fallback covers only a window that could not be created; a renderer that is
        // not ok ends the run here either way.
        if (!renderer->ok()) {
            std::fprintf(stderr, "gritline: the GL driver (%s) cannot run our shaders\n",
                         window->glDescription().c_str());
            return 1;
        }
    }

    grit::input::InputReplay replay;
    // The replay is loaded before the recording is opened, so a bad replay ends the run without
    // touching the output file. Both objects live in main because the loop is given pointers to
    // them.
    if (!options->replay.empty() && !replay.load(options->replay, error)) {
        std::fprintf(stderr, "gritline: %s\n", error.c_str());
        return 1;
    }
    grit::input::InputRecorder recorder;
    if (!options->record.empty() && !recorder.open(options->record, error)) {
        std::fprintf(stderr, "gritline: %s\n", error.c_str());
        return 1;
    }

    // The parser checks only that the scene name is not empty, so a mistyped one first fails here,
    // with status 1 and not 2.
    if (!engine.loadNow(options->scene)) {
        std::fprintf(stderr, "gritline: cannot start: scene \"%s\" failed to load\n",
                     options->scene.c_str());
        return 1;
    }
    game::beginRun(engine, setup);

    grit::AppLoopOptions loop;
    loop.frames = options->frames;
    // A replay keeps the count at 0 unless --frames sets it, since a fixed 600 could cut a longer
    // recording short.
    if (options->headless && loop.frames == 0 && options->replay.empty())
        loop.frames = kHeadlessDefaultFrames;
    // Must follow the headless default: a fallback run with --screenshot already has its 600
    // frames by now, while a windowed run with neither --frames nor --replay draws a single frame
    // and captures that.
    if (!options->screenshot.empty() && loop.frames == 0 && options->replay.empty())
        loop.frames = 1;
    loop.fpsCap = options->fps;
    loop.pauseOnFocusLoss = options->mobile;
    loop.headlessFrameTime = kHeadlessFrameTime;
    loop.recorder = recorder.isOpen() ? &recorder : nullptr;
    loop.replay = options->replay.empty() ? nullptr : &replay;
    // Each frame's trace line is printed before the next frame runs, and once after the last.
    auto trace = [&](int64_t frame) {
        // The object is looked up again for each line, so no pointer is kept while the scene
        // changes. A missing object just gives no line and leaves the exit status alone.
        const grit::SceneObject* o = engine.findByName(options->traceObject, true);
        if (!o) return;
        const grit::Vec3 d = engine.drawnPoses().pose(*o).position, p = o->position();
        std::printf("gritline: frame %lld \"%s\" drawn %.5f %.5f %.5f simulated %.5f %.5f %.5f\n",
                    static_cast<long long>(frame), o->name().c_str(), d.x, d.y, d.z, p.x, p.y, p.z);
    };
    // In a run of three frames the hook prints nothing before frame 0, frame 0's line before frame
    // 1 and frame 1's before frame 2; the call after the loop prints frame 2's. The screenshot is
    // requested ahead of the last frame so that this frame is the one captured.
    if ((renderer && !options->screenshot.empty()) || !options->traceObject.empty())
        loop.beforeFrame = [&](int64_t frame, bool last) {
            if (frame > 0 && !options->traceObject.empty()) trace(frame - 1);
            if (last && renderer && !options->screenshot.empty())
                renderer->requestScreenshot(options->screenshot);
        };
    grit::AppLoopResult ran = grit::runAppLoop(engine, window.get(), &input, loop);
    if (!options->traceObject.empty() && ran.frames > 0) trace(ran.frames - 1);

    // From here on a failure only sets the status and does not return, so the remaining reports
    // are still printed.
    int status = 0;
    if (recorder.isOpen() && !recorder.close(&error)) {
        std::fprintf(stderr, "gritline: %s\n", error.c_str());
        status = 1;
    }
    if (!options->screenshot.empty() && (!renderer || !renderer->screenshotTaken())) {
        // An empty screenshotError means that the renderer has no failure to report, which is what
        // happens when the game quits before the hook sees its last frame.
        std::fprintf(stderr, "gritline: no screenshot: %s\n",
                     !renderer                             ? "nothing was rendered"
                     : renderer->screenshotError().empty() ? "the run ended before its last frame"
                                                           : renderer->screenshotError().c_str());
        status = 1;
    }
    auto print = [](const grit::SceneObject& o) {
        const grit::Vec3 p = o.position();
        const grit::Vec3 e = o.rotation().eulerAngles();
        std::printf("gritline: object \"%s\" at %.3f %.3f %.3f heading %.1f pitch %.1f active %d\n",
                    o.name().c_str(), p.x, p.y, p.z, e.y, e.x, o.activeInHierarchy() ? 1 : 0);
    };
    // A name that is not found fails the run, so a script can use --print-object to check that an
    // object still exists.
    for (const std::string& name : options->printObjects) {
        if (const grit::SceneObject* o = engine.findByName(name, true)) {
            print(*o);
        } else {
            std::fprintf(stderr, "gritline: no object \"%s\" at the end of the run\n",
                         name.c_str());
            status = 1;
        }
    }
    for (const std::string& name : options->printAll)
        for (const auto& o : engine.objects())
            if (o->name() == name && o->activeInHierarchy() && !o->destroyPending()) print(*o);
    std::printf("gritline: ran %lld frames, scene \"%s\", %d scene loads\n",
                static_cast<long long>(ran.frames), engine.activeSceneName().c_str(),
                engine.loadCount());
    return status;
}
