#pragma once
// Sets up an engine to run the game: component types, content, store, clocks.
#include <cstdint>
#include <string>

namespace grit {
class Engine;
}

namespace game {

struct GameSetup {
    /// --data-dir value; empty picks the user's data directory.
    std::string dataDir;
    /// Content folder; empty picks the default one.
    std::string contentRoot;
    bool headless = true;
    /// Story level chosen on the command line (-1: none).
    int startLevel = -1;
    /// Test hook: seconds into a gameplay scene after which the mission counts as completed
    /// (0: never).
    double winAfterSeconds = 0;
    /// A phone: touch controls whatever the last input (--mobile).
    bool mobile = false;
    /// No ads at all, whatever the ads settings say (--no-ads).
    bool noAds = false;
    /// Internet reachability to report instead of the device's (0 none, 1 carrier data,
    /// 2 local network; -1: the device's own).
    int reachability = -1;
    /// The extra missions' bundle address and pinned SHA-256 (empty: the settings file's).
    std::string bundleUrl;
    std::string bundleSha256;
    /// Downloads end in the frame after they start, so input replays meet the same frames.
    bool finishDownloadsWithinFrame = false;
};

/// Provides the data directory, key-value store, wall clock and reachability, sets up the
/// engine's headless systems (content library, input, physics, navigation, animation, audio,
/// UI) and adds the game's types and systems, with the ads settings and, when ads are on, the
/// ad network, and the downloads with the bundle settings.
void installGame(grit::Engine& engine, const GameSetup& setup);

/// After the first scene has loaded: applies the command-line level (as if chosen in the menu,
/// then the story button pressed) and installs the test hooks asked for.
void beginRun(grit::Engine& engine, const GameSetup& setup);

}  // namespace game
