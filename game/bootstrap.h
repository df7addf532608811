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
};

/// Provides the data directory, key-value store, wall clock and reachability, sets up the
/// engine's headless systems (content library, input, physics, navigation, animation, audio,
/// UI) and adds the game's types and systems.
void installGame(grit::Engine& engine, const GameSetup& setup);

/// After the first scene has loaded: applies the command-line level (as if chosen in the menu,
/// then the story button pressed) and installs the test hooks asked for.
void beginRun(grit::Engine& engine, const GameSetup& setup);

}  // namespace game
