#include "game/bootstrap.h"

#include "engine/anim/animation_system.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/clock.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/kv_store.h"
#include "engine/render/components.h"
#include "engine/ui/ui_system.h"
#include "game/ai/ai_debug_overlay.h"
#include "game/common/test_hooks.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_menu_handler.h"
#include "game/registry.h"

namespace game {

void installGame(grit::Engine& engine, const GameSetup& setup) {
    const std::string content =
        setup.contentRoot.empty() ? grit::defaultContentRoot() : setup.contentRoot;

    grit::DataDirectory dir = grit::resolveDataDirectory(setup.dataDir);
    engine.provide<grit::DataDirectory>(std::make_shared<grit::DataDirectory>(dir));
    // A folder that exists but cannot be written still shows the stored progress; the store then
    // keeps changes in memory for the run.
    if (!dir.path.empty() && grit::files::exists(dir.path))
        engine.provide<grit::KeyValueStore>(
            std::make_shared<grit::KeyValueStore>(grit::files::join(dir.path, "progress.db")));
    else
        engine.provide<grit::KeyValueStore>(std::make_shared<grit::KeyValueStore>());
    engine.provide<grit::WallClock>(std::make_shared<grit::SystemWallClock>());
    engine.provide<grit::ReachabilitySource>(std::make_shared<grit::SystemReachability>());

    // Engine systems, in the order they take their turn within each phase of the frame (the
    // input system, when there is one, was added before: it must see the frame's events first).
    // The renderer needs a window and is added by the app.
    grit::render::registerRenderTypes(engine.types());
    grit::installPhysics(engine, grit::files::join(content, "physics.json"));
    grit::registerNavTypes(engine.types());
    grit::NavWorldConfig nav;
    if (dir.writable) nav.cacheDirectory = grit::files::join(dir.path, "navmesh");
    engine.addSystem(std::make_unique<grit::NavWorld>(nav));
    grit::AnimationSystem::install(engine, grit::contentFileReader(content));
    grit::installAudio(engine, setup.headless);
    grit::UiConfig ui;
    ui.contentRoot = content;
    grit::installUi(engine, ui);

    registerGameTypes(engine.types());
    engine.addSystem(std::make_unique<AiDebugOverlay>());  // enemy agents in the F3 overlay
    grit::installContent(engine, content);
}

void beginRun(grit::Engine& engine, const GameSetup& setup) {
    if (setup.startLevel >= 0) {
        GameManager::ensure(engine).Level_Selected = setup.startLevel;
        grit::log::info("Level chosen on the command line: " + std::to_string(setup.startLevel));
        if (MainMenuHandler::Instance) MainMenuHandler::Instance->ClassicMode();
    }
    if (setup.winAfterSeconds > 0) {
        grit::SceneObject& holder = engine.createObject("TestHooks");
        holder.keepAcrossLoads();
        holder.addComponent<MissionCompleteHook>().seconds = setup.winAfterSeconds;
    }
}

}  // namespace game
