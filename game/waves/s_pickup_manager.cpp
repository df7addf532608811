/*
 * Makes one random draw per call and places the matching pick-up template just above the object.
 * The choice sits in the static dropFor, apart from the random source, so it can be checked with
 * fixed numbers.
 */
#include "game/waves/s_pickup_manager.h"

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

void S_PickupManager::reflect(grit::TypeBuilder<S_PickupManager>& t) {
    using T = S_PickupManager;
    t.field("scoreNeededForExtraBullet", &T::scoreNeededForExtraBullet)
        .field("extraScoreNeededAfterEachPickup", &T::extraScoreNeededAfterEachPickup)
        .field("Health", &T::Health)
        .field("AmmoBox", &T::AmmoBox)
        .method("SpawnPickup", &T::SpawnPickup);
}

S_PickupManager::Drop S_PickupManager::dropFor(float v) {
    // The limits are cumulative and tested in rising order: 0.05 gives ammunition, 0.08 health and
    // 0.5 nothing, so health gets 0.1 less 0.06.
    if (v <= kAmmunitionChance) return Drop::Ammunition;
    if (v <= kHealthChance) return Drop::Health;
    return Drop::Nothing;
}

void S_PickupManager::SpawnPickup() {
    const Drop drop = dropFor(engine().random().range(0.0f, 1.0f));
    const std::string& what = drop == Drop::Ammunition ? AmmoBox
                              : drop == Drop::Health   ? Health
                                                       : std::string();
    // Covers both a draw of nothing and a template that was left unset.
    if (what.empty()) return;
    if (grit::ContentLibrary* lib = engine().service<grit::ContentLibrary>())
        lib->instantiate(what, object().position() + grit::Vec3{0, kDropHeight, 0},
                         object().rotation());
}

}  // namespace game
