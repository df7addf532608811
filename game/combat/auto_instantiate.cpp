/*
 * Schedules InstantiateTemplate by name, so the strings passed here must change along with the
 * method's name.
 */
#include "game/combat/auto_instantiate.h"

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

void AutoInstantiate::onFirstFrame() {
    if (Repeat)
        callRepeating("InstantiateTemplate", TimeToSpawn, RepeatingTime);
    else
        callLater("InstantiateTemplate", TimeToSpawn);
}

void AutoInstantiate::InstantiateTemplate() {
    auto* lib = engine().service<grit::ContentLibrary>();
    // An empty path is caught before the library is asked, and every failure ends in the same
    // warning; nothing here cancels a repeating call.
    if (!lib || Template.empty() ||
        !lib->instantiate(Template, object().position(), object().rotation()))
        grit::log::warning(object().name() + " could not make \"" + Template + "\"");
}

}  // namespace game
