#pragma once
// The highest wave reached in the wave mode, kept in the progress store.
namespace grit {
class Engine;
}

namespace game::BestWave {

/// The stored best wave (0 when the wave mode was never played).
int get(grit::Engine& engine);
/// Stores `wave` when it beats the stored best; true when it did.
bool record(grit::Engine& engine, int wave);

}  // namespace game::BestWave
