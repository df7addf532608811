/*
 * Finds the engine's key-value store or registers an in-memory one. Because the substitute is
 * registered, the next call finds it and earlier writes are still there.
 */
#include "game/flow/progress/progress_store.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

std::string keys::gun(int index) {
    return "Gun" + std::to_string(index);
}

grit::KeyValueStore& ProgressStore::of(grit::Engine& engine) {
    if (auto* store = engine.service<grit::KeyValueStore>()) return *store;
    grit::log::error("No progress store was set up: progress is kept in memory for this run");
    return engine.provide<grit::KeyValueStore>(std::make_shared<grit::KeyValueStore>());
}

}  // namespace game
