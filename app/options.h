#pragma once
// Command-line options of the gritline executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    std::string scene = "MainMenu";
    /// Frames to run before exiting; 0 runs until the game quits (windowed) or 600 (headless).
    int64_t frames = 0;
    uint64_t seed = 1;
    std::string dataDir;
    /// Story level to start at, as if chosen in the menu (-1: the stored one).
    int level = -1;
    /// Test hook: complete the mission this many seconds into a gameplay scene (0: never).
    int winAfterSeconds = 0;
    /// Render without a display (SDL's offscreen driver with EGL).
    bool offscreen = false;
    /// PNG of the last frame.
    std::string screenshot;
    /// Input recording to write, or to play back.
    std::string record;
    std::string replay;
    /// Objects whose place is printed when the run ends (the flag may be repeated).
    std::vector<std::string> printObjects;
    /// Names whose every active object's place is printed when the run ends (repeatable).
    std::vector<std::string> printAll;
    /// An object whose drawn and simulated positions are printed after every frame (judder).
    std::string traceObject;
    /// Print the debug log too.
    bool verbose = false;
    /// Frame-rate cap on top of v-sync (0: none).
    int fps = 0;
    /// Without a usable window or GL context, run headless instead of failing.
    bool headlessFallback = false;
    /// Phone behaviour: touch HUD, simulation paused while the window has no focus.
    bool mobile = false;
    /// Window size (headless: the screen size the game sees); 0 keeps the defaults.
    int windowWidth = 0;
    int windowHeight = 0;
    /// No ads, whatever the ads settings say.
    bool noAds = false;
    /// Internet reachability to report (0 none, 1 carrier data, 2 local network; -1: the
    /// device's own).
    int reachability = -1;
    /// The extra missions' bundle address and pinned digest (empty: the settings file's).
    std::string bundleUrl;
    std::string bundleSha256;
};

/// Parses argv; on a bad flag returns nullopt with `error` set to one clear line.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace app
