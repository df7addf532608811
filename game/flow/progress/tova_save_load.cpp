#include "game/flow/progress/tova_save_load.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/sha256.h"

namespace game {

namespace {

// Per-run memory of what was already reported, so a missing or broken disk is logged once.
struct SaveFileReports {
    bool noDirectoryLogged = false;
    bool writeFailureLogged = false;
};

SaveFileReports& reports(grit::Engine& engine) {
    if (auto* r = engine.service<SaveFileReports>()) return *r;
    return engine.provide<SaveFileReports>(std::make_shared<SaveFileReports>());
}

const grit::DataDirectory* dataDirectory(grit::Engine& engine) {
    const auto* dir = engine.service<grit::DataDirectory>();
    if (!dir || dir->path.empty()) {
        if (!reports(engine).noDirectoryLogged) {
            reports(engine).noDirectoryLogged = true;
            grit::log::error("No data directory: the save record is kept in memory for this run");
        }
        return nullptr;
    }
    return dir;
}

SaveData& current() {
    if (!SaveData::Instance) SaveData::Instance = std::make_unique<SaveData>();
    return *SaveData::Instance;
}

void writeSaveFile(grit::Engine& engine, const std::string& text) {
    const grit::DataDirectory* dir = dataDirectory(engine);
    // A read-only directory was reported when it was resolved; progress stays in memory.
    if (!dir || !dir->writable) return;
    std::string error;
    if (!grit::files::writeTextAtomic(grit::files::join(dir->path, Tova_SaveLoad::kFileName), text,
                                      &error) &&
        !reports(engine).writeFailureLogged) {
        reports(engine).writeFailureLogged = true;
        grit::log::error("Could not write the save file: " + error +
                         "; the save record is kept in memory for this run");
    }
}

}  // namespace

std::string Tova_SaveLoad::GetSavePath(grit::Engine& engine) {
    const auto* dir = engine.service<grit::DataDirectory>();
    return grit::files::join(dir ? dir->path : std::string(), kFileName);
}

SaveData Tova_SaveLoad::SaveObjectCreator() {
    const SaveData& s = current();
    return SaveData(s.Level, s.Coins, s.players, s.dailyRewardsData);
}

std::string Tova_SaveLoad::SaveObjectJSON() {
    return SaveObjectCreator().toJson();
}

std::string Tova_SaveLoad::HashGenerator(const std::string& text) {
    return grit::sha256Hex(text);
}

void Tova_SaveLoad::SaveProgress(grit::Engine& engine) {
    current().hashOfSaveData = HashGenerator(SaveObjectJSON());
    writeSaveFile(engine, current().toJson());
}

void Tova_SaveLoad::LoadProgress(grit::Engine& engine) {
    const std::string path = GetSavePath(engine);
    const grit::DataDirectory* dir = dataDirectory(engine);
    if (!dir || !grit::files::exists(path)) {
        grit::log::info("New Game Creation Successful --> " + path);
        SaveProgress(engine);
        return;
    }
    // Anything that is not a record of ours (a FIFO, a link to a device, a huge or deeply nested
    // file, text of the wrong shape) is handled exactly like a record that fails its digest.
    std::string why;
    std::optional<std::string> text =
        grit::files::readFile(path, grit::files::FileKind::Save, &why);
    bool intact = text && current().readJson(*text, &why);
    if (intact && HashGenerator(SaveObjectJSON()) != current().hashOfSaveData) {
        intact = false;
        why = "the digest does not match the record";
    }
    if (!intact) {
        // The reader's reasons name the file already.
        grit::log::info("Save file cannot be used: " + (text ? path + ": " : "") + why);
        SaveData::Instance = std::make_unique<SaveData>();
        DeleteProgress(engine);
        SaveProgress(engine);
        grit::log::warning("Save file modification detected, Resetting your progress !");
    }
    grit::log::info("Game Load Successful --> " + path);
}

void Tova_SaveLoad::DeleteProgress(grit::Engine& engine) {
    const std::string path = GetSavePath(engine);
    if (grit::files::exists(path)) grit::files::remove(path);
}

}  // namespace game
