/*
 * Decides by asking the content library about the active scene's name; without a library the
 * answer is no.
 */
#include "game/content/extra_mission.h"

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"

namespace game {

bool playingExtraMission(const grit::Engine& engine) {
    const auto* content = engine.service<grit::ContentLibrary>();
    return content && content->isBundleScene(engine.activeSceneName());
}

}  // namespace game
