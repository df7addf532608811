// The gritline executable: the game in a window, or headless for scripted runs.
#include <cstdio>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/bootstrap.h"

namespace {

constexpr double kHeadlessFrameTime = 1.0 / 60.0;
constexpr int64_t kHeadlessDefaultFrames = 600;

int runHeadless(grit::Engine& engine, const app::Options& options) {
    int64_t frames = options.frames > 0 ? options.frames : kHeadlessDefaultFrames;
    int64_t ran = 0;
    for (; ran < frames && !engine.quitRequested(); ++ran) engine.step(kHeadlessFrameTime);
    std::printf("gritline: ran %lld frames, scene \"%s\", %d scene loads\n",
                static_cast<long long>(ran), engine.activeSceneName().c_str(), engine.loadCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<app::Options> options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "gritline: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }

    grit::Engine engine({options->seed});
    game::GameSetup setup;
    setup.dataDir = options->dataDir;
    setup.headless = true;
    setup.startLevel = options->level;
    game::installGame(engine, setup);

    if (!engine.loadNow(options->scene)) {
        std::fprintf(stderr, "gritline: cannot start: scene \"%s\" failed to load\n",
                     options->scene.c_str());
        return 1;
    }
    return runHeadless(engine, *options);
}
