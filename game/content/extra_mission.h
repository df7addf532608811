#pragma once
// Scenes from a downloaded bundle are extra missions beside the story: they play their own
// first level whatever story level is selected, a win there neither stores nor skips a story
// level, and a restart plays the same mission again.
namespace grit {
class Engine;
}

namespace game {

/// The active scene came from a downloaded bundle.
bool playingExtraMission(const grit::Engine& engine);

}  // namespace game
