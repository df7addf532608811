/*
 * Switches the overlay on at the start, then starts a delayed fade on each player entry.
 */
#include "game/level/trigger_point.h"

#include "engine/core/engine.h"

#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/level/volume_entrant.h"

namespace game {

void TriggerPoint::onFirstFrame() {
    widgets::setActive(fadeImage, true);
}

void TriggerPoint::onTriggerEnter(grit::Collider& other) {
    if (entrantTagged(other, tags::Player)) startSequence(FadeOut(), "FadeOut");
}

// Waits one second, then fades to opacity 1 over three, so the screen is black about four seconds
// after arrival.
grit::Sequence TriggerPoint::FadeOut() {
    co_await grit::wait::seconds(1);
    widgets::fadeImage(fadeImage, 1, 3);
}

}  // namespace game
