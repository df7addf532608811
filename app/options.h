#pragma once
// Command-line options of the gritline executable.
#include <cstdint>
#include <optional>
#include <string>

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
};

/// Parses argv; on a bad flag returns nullopt with `error` set to one clear line.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace app
