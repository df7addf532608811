#pragma once
// Saving and loading SaveData::Instance to "SavedGame.json" with a SHA-256 digest of the
// record's own JSON. The digest only detects edits and damage; a mismatch resets the record.
#include <string>

#include "game/flow/progress/save_data.h"

namespace grit {
class Engine;
}

namespace game {

class Tova_SaveLoad {
  public:
    static constexpr const char* kFileName = "SavedGame.json";

    /// The data directory joined with "SavedGame.json" (the bare name without a data directory).
    static std::string GetSavePath(grit::Engine& engine);
    /// A copy of the current record with an empty digest.
    static SaveData SaveObjectCreator();
    static std::string SaveObjectJSON();
    static std::string HashGenerator(const std::string& text);
    /// Stamps the digest into the current record and writes it (atomically) to the save path.
    static void SaveProgress(grit::Engine& engine);
    /// Reads the save file into the current record; a new game when there is none; a reset,
    /// rewrite and warning when the digest does not match or the file cannot be read as a record.
    static void LoadProgress(grit::Engine& engine);
    static void DeleteProgress(grit::Engine& engine);
};

}  // namespace game
