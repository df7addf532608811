#include "game/bootstrap.h"

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/kv_store.h"
#include "engine/services/ad_network.h"
#include "engine/setup/engine_setup.h"
#include "game/ads/ads_settings.h"
#include "game/ai/ai_debug_overlay.h"
#include "game/common/input_mode.h"
#include "game/common/test_hooks.h"
#include "game/content/bundle_settings.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_menu_handler.h"
#include "game/hud/key_bindings.h"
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
    if (setup.reachability >= 0)
        engine.provide<grit::ReachabilitySource>(std::make_shared<grit::FakeReachability>(
            static_cast<grit::Reachability>(setup.reachability)));
    else
        engine.provide<grit::ReachabilitySource>(std::make_shared<grit::SystemReachability>());

    // Engine systems, in the order they take their turn within each phase of the frame. The
    // renderer needs a window and is added by the app, after the game's own systems.
    grit::EngineSetup engineSetup;
    // Projectiles, impacts, holes and cases are pooled in the game.
    engineSetup.parts = grit::kHeadlessParts | grit::kPoolsPart | grit::kDownloadsPart;
    engineSetup.downloads.finishWithinFrame = setup.finishDownloadsWithinFrame;
    engineSetup.contentRoot = content;
    if (dir.writable) engineSetup.nav.cacheDirectory = grit::files::join(dir.path, "navmesh");
    engineSetup.audio.nullDevice = setup.headless;
    const grit::EngineSystems systems = grit::setUpEngine(engine, engineSetup);

    // The player's rebinding file over the shipped map (its own file: the settings panel
    // writes it).
    if (systems.input) KeyBindings::install(engine, *systems.input, content, dir.path);

    registerGameTypes(engine.types());
    // Touch or desktop controls: --mobile, else the kind of the last input.
    InputMode::of(engine).forceTouch = setup.mobile;
    engine.addSystem(std::make_unique<AiDebugOverlay>());  // enemy agents in the F3 overlay

    AdsSettings ads = systems.content ? loadAdsSettings(*systems.content) : AdsSettings{};
    if (setup.noAds) ads.enabled = false;
    // After the UI system: a press of an ad's close button comes before the network's turn.
    if (ads.enabled) grit::ads::installAds(engine, ads.network);
    engine.provide<AdsSettings>(std::make_shared<AdsSettings>(std::move(ads)));

    BundleSettings bundles =
        systems.content ? loadBundleSettings(*systems.content) : BundleSettings{};
    if (!setup.bundleUrl.empty()) bundles.bundleUrl = setup.bundleUrl;
    if (!setup.bundleSha256.empty()) bundles.sha256 = setup.bundleSha256;
    engine.provide<BundleSettings>(std::make_shared<BundleSettings>(std::move(bundles)));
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
