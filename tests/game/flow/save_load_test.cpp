// The save file: first launch, stable reloads, edits and damage reset the record (never the
// store), the atomic writer, and disks that cannot be written.
#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "engine/platform/sha256.h"
#include "game/flow/progress/progress_store.h"
#include "game/flow/progress/tova_save_load.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/hostile_files.h"

namespace game::test {
namespace {

using SaveLoadTest = FlowTest;

// An unreadable or missing file comes back as an empty string, the same as an empty file. Parsing
// that result throws, so a test that parses it fails at that point.
std::string readFile(const std::string& path) {
    return grit::files::readFile(path, grit::files::FileKind::Save).value_or("");
}

// Pins the exact bytes of a new save: member order, indentation and digest. A change to the format
// makes existing saves fail their digest check, so it should show up here first.
TEST_F(SaveLoadTest, FirstLaunchWritesANewGameWithItsDigest) {
    startAtMenu();
    EXPECT_TRUE(
        log.contains(grit::LogLevel::Info, "New Game Creation Successful --> " + savePath()));
    // Having no file at all is a first launch, not damage, so it must not warn.
    EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "modification"));

    const std::string text = readFile(savePath());
    // The ordered variant keeps the members as they stand in the file. The default json type sorts
    // its keys, which would hide a change of order.
    auto j = nlohmann::ordered_json::parse(text);
    std::vector<std::string> members;
    for (auto it = j.begin(); it != j.end(); ++it)
        members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"Level", "Coins", "players", "hashOfSaveData",
                                                 "dailyRewardsData"}));
    EXPECT_EQ(j["Level"], 1);
    EXPECT_EQ(j["Coins"], 0);

    // The digest is over the same record written with an empty digest field.
    const std::string digest = j["hashOfSaveData"];
    // SHA-256 gives 32 bytes, which is 64 hex digits.
    EXPECT_EQ(digest.size(), 64u);
    // No character outside the set is found, so the digest is all lower-case hex.
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Written out by hand so that it does not depend on the serializer under test. Indentation is
    // four spaces with no newline at the end, and one changed space would give another digest.
    const std::string unsigned_ = R"({
    "Level": 1,
    "Coins": 0,
    "players": [],
    "hashOfSaveData": "",
    "dailyRewardsData": {
        "rewards": [],
        "lastRewardClaimTime": ""
    }
})";
    // The text to be hashed has an empty digest field although the file already carries a digest;
    // otherwise the digest would have to cover itself.
    EXPECT_EQ(Tova_SaveLoad::SaveObjectJSON(), unsigned_);
    EXPECT_EQ(digest, grit::sha256Hex(unsigned_));
    j["hashOfSaveData"] = digest;
    // With the digest filled in, the same layout must give the whole file, byte for byte.
    EXPECT_EQ(text, j.dump(4));
}

TEST_F(SaveLoadTest, AnUnchangedFileLoadsAgainWithoutChange) {
    startAtMenu();
    const std::string first = readFile(savePath());
    // Drops the first launch's messages, so the counts below belong to the two loads alone.
    log.clear();
    // A fresh record, so nothing left in memory can stand in for what the file should supply.
    SaveData::Instance = std::make_unique<SaveData>();
    Tova_SaveLoad::LoadProgress(engine);
    // The second load shows that the first one left both the file and the record in a state that
    // still passes.
    Tova_SaveLoad::LoadProgress(engine);
    EXPECT_EQ(readFile(savePath()), first);
    EXPECT_EQ(log.count("Game Load Successful --> " + savePath()), 2);
    EXPECT_FALSE(log.contains("New Game"));
    EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "modification"));
}

// Covers the nested list, which a new game leaves empty. One claimed and one unclaimed entry show
// that the flag and the order both survive.
TEST_F(SaveLoadTest, DailyRewardRecordsSurviveTheRoundTrip) {
    SaveData::Instance = std::make_unique<SaveData>();
    SaveData::Instance->dailyRewardsData.rewards = {{"Day1", true}, {"Day2", false}};
    SaveData::Instance->dailyRewardsData.lastRewardClaimTime = "2026-01-01 10:00:00";
    Tova_SaveLoad::SaveProgress(engine);
    // Throws the filled record away, so the values checked below can only have come from disk.
    SaveData::Instance = std::make_unique<SaveData>();
    Tova_SaveLoad::LoadProgress(engine);
    EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "modification"));
    ASSERT_EQ(SaveData::Instance->dailyRewardsData.rewards.size(), 2u);
    EXPECT_TRUE(SaveData::Instance->dailyRewardsData.rewards[0].isClaimed);
    EXPECT_EQ(SaveData::Instance->dailyRewardsData.rewards[1].name, "Day2");
}

// Edited, damaged or foreign files: all reset the record, rewrite the file and warn once, and
// leave the progress store alone.
struct BadFile {
    // Becomes the test's name, so it must be unique in the list and made of letters and digits
    // only.
    const char* what;
    // Gets its own copy of a valid parsed save and returns the full text to put in its place,
    // which need not be JSON.
    std::function<std::string(nlohmann::ordered_json)> make;
};

class SaveFileDamage : public FlowTest, public ::testing::WithParamInterface<BadFile> {};

// The first start writes a valid save, the case's text replaces it, and the second start has to
// cope with that text.
TEST_P(SaveFileDamage, ResetsTheRecordButNotTheStore) {
    // Differs from the reset Level of 1, so a reset that reached the store as well would be seen.
    store->setInt("Levels", 7);
    startAtMenu();
    auto good = nlohmann::ordered_json::parse(readFile(savePath()));
    ASSERT_TRUE(grit::files::writeTextAtomic(savePath(), GetParam().make(good)));

    // Leaves only the second start in the log, which makes the count of one warning exact.
    log.clear();
    startAtMenu();  // the menu handler loads the file
    EXPECT_EQ(log.count("Save file modification detected, Resetting your progress !"), 1);
    // A reset still ends as a successful load, so the game carries on.
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "Game Load Successful --> " + savePath()));
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(store->getInt("Levels"), 7);

    // The rewritten file is a fresh, valid save that loads quietly.
    auto j = nlohmann::ordered_json::parse(readFile(savePath()));
    EXPECT_EQ(j["Level"], 1);
    // The record in memory and the rewritten file must agree on the digest, or the next load would
    // reset again.
    EXPECT_EQ(j["hashOfSaveData"], SaveData::Instance->hashOfSaveData);
    log.clear();
    Tova_SaveLoad::LoadProgress(engine);
    EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "modification"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveFileDamage,
    ::testing::Values(
        BadFile{"LevelEdited",
                [](auto j) {
                    // The digest still belongs to Level 1, so it no longer matches.
                    j["Level"] = 9;
                    return j.dump(4);
                }},
        BadFile{"CoinsEditedWithDigest",
                [](auto j) {
                    j["Coins"] = 99999;
                    j["hashOfSaveData"] = "0000";
                    return j.dump(4);
                }},
        BadFile{"DigestMissing",
                [](auto j) {
                    j.erase("hashOfSaveData");
                    return j.dump(4);
                }},
        BadFile{"Truncated", [](auto j) { return j.dump(4).substr(0, 30); }},
        BadFile{"NotJson", [](auto) { return std::string("\x01garbage{{"); }},
        BadFile{"Empty", [](auto) { return std::string(); }},
        BadFile{"NotAnObject", [](auto) { return std::string("[1, 2, 3]"); }},
        BadFile{"LevelIsText",
                [](auto j) {
                    // A number as text: the reader must take the wrong type for damage and not let
                    // an exception escape.
                    j["Level"] = "5";
                    return j.dump(4);
                }},
        BadFile{"LevelOutOfRange",
                [](auto j) {
                    j["Level"] = 1e12;
                    return j.dump(4);
                }},
        BadFile{"HugeInteger",
                [](auto j) {
                    // Beyond the 32-bit limit of 2147483647. Cut down to 32 bits it would be
                    // 410065408, which looks like a real balance.
                    j["Coins"] = 9000000000LL;
                    return j.dump(4);
                }},
        BadFile{"PlayersNamed",
                [](auto j) {
                    // Entries are never resolved into scene objects.
                    j["players"] = {"Player"};
                    return j.dump(4);
                }},
        BadFile{"RewardsNotAList",
                [](auto j) {
                    // A number where a list is expected, inside a nested object.
                    j["dailyRewardsData"]["rewards"] = 3;
                    return j.dump(4);
                }},
        BadFile{"DeepMember",
                [](auto j) {
                    // Deep enough to overflow the stack of a recursive reader.
                    std::string text = j.dump(4);
                    // Position 1 is just after the opening brace, so the text stays well-formed
                    // JSON and only its depth is unusual.
                    text.insert(1, "\"deep\": " + std::string(100000, '[') +
                                       std::string(100000, ']') + ",");
                    return text;
                }},
        BadFile{"LargerThanAnySave",
                [](auto) {
                    // One byte over the limit for save files, so the size alone is enough to
                    // refuse it.
                    return std::string(grit::files::maxBytes(grit::files::FileKind::Save) + 1, '[');
                }},
        BadFile{"ClaimedIsText",
                [](auto j) {
                    // The braces build a list holding one object, whose isClaimed is text instead
                    // of a boolean.
                    j["dailyRewardsData"]["rewards"] = {{{"name", "a"}, {"isClaimed", "yes"}}};
                    return j.dump(4);
                }}),
    [](const auto& info) { return std::string(info.param.what); });

// A FIFO would block the start for ever and a device would be read without end: both are
// taken for a damaged file, replaced by a fresh save, and the start goes on.
TEST_F(SaveLoadTest, SpecialFilesAtTheSavePathAreReplacedByAFreshSave) {
    for (const grit::test::SpecialFile& special : grit::test::specialFiles()) {
        SCOPED_TRACE(special.what);
        // The previous round left a regular file at this path, which has to go before the special
        // one can be made.
        std::filesystem::remove(savePath());
        special.make(savePath());
        log.clear();
        startAtMenu();
        EXPECT_EQ(log.count("Save file modification detected, Resetting your progress !"), 1);
        EXPECT_TRUE(log.contains(grit::LogLevel::Info, "not a regular file"));
        // symlink_status does not follow links, so a link to a regular file would fail here: the
        // path itself must be the new save.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(savePath())));
        log.clear();
        Tova_SaveLoad::LoadProgress(engine);
        EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "modification"));
    }
}

TEST_F(SaveLoadTest, SavesGoThroughTheAtomicWriter) {
    // Static, because the hook is a lambda without captures and can reach only static data. It
    // outlives the test, hence the clear before use.
    static std::vector<grit::files::WriteStage> stages;
    stages.clear();
    grit::files::setWriteStageHookForTests([](grit::files::WriteStage s) { stages.push_back(s); });
    SaveData::Instance = std::make_unique<SaveData>();
    Tova_SaveLoad::SaveProgress(engine);
    // The hook is global, so it is removed before later writes can add to the list.
    grit::files::setWriteStageHookForTests(nullptr);
    // Syncing before the rename means the old save is replaced only by complete data. Comparing
    // the whole list also shows that one save makes one write.
    EXPECT_EQ(stages, (std::vector<grit::files::WriteStage>{grit::files::WriteStage::PartWritten,
                                                            grit::files::WriteStage::Synced,
                                                            grit::files::WriteStage::Renamed}));
}

TEST_F(SaveLoadTest, AFailingDiskKeepsTheRecordInMemoryAndLogsOneError) {
    // A data directory that is really a file: every write fails.
    const std::string blocker = (dataDir / "blocker").string();
    // A regular file cannot contain other files, so paths below it fail whatever the user's
    // permissions.
    ASSERT_TRUE(grit::files::writeTextAtomic(blocker, "x"));
    engine.provide<grit::DataDirectory>(
        std::make_shared<grit::DataDirectory>(grit::DataDirectory{blocker, true}));
    startAtMenu();
    // Loads the menu a second time; the error must still be logged once only.
    ASSERT_TRUE(engine.loadNow("MainMenu"));
    EXPECT_EQ(log.count("Could not write the save file"), 1);
    ASSERT_TRUE(SaveData::Instance);
    EXPECT_EQ(SaveData::Instance->Level, 1);
    // The digest is worked out even though nothing reached the disk.
    EXPECT_EQ(SaveData::Instance->hashOfSaveData.size(), 64u);
}

TEST_F(SaveLoadTest, AReadOnlyDirectoryIsReadButNeverWritten) {
    // The same directory as before, but with the flag that was true for the blocker now false.
    engine.provide<grit::DataDirectory>(
        std::make_shared<grit::DataDirectory>(grit::DataDirectory{dataDir.string(), false}));
    startAtMenu();
    EXPECT_FALSE(grit::files::exists(savePath()));
    EXPECT_TRUE(log.contains("New Game Creation Successful"));
    // Unlike a failing disk, a read-only directory is an expected state, so skipping the write is
    // no error.
    EXPECT_TRUE(log.texts(grit::LogLevel::Error).empty());
}

TEST_F(SaveLoadTest, MissingServicesFallBackToMemoryWithOneErrorEach) {
    // Has the game types but neither a data directory nor a progress store provided.
    grit::Engine bare;
    registerGameTypes(bare.types());
    SaveData::Instance = std::make_unique<SaveData>();
    Tova_SaveLoad::LoadProgress(bare);
    Tova_SaveLoad::SaveProgress(bare);
    // The load and the save both miss the directory, yet share one message.
    EXPECT_EQ(log.count("No data directory"), 1);

    EXPECT_EQ(ProgressStore::getInt(bare, "Levels"), 0);
    ProgressStore::setInt(bare, "Coins", 5);
    // The value set a line earlier comes back from memory, and the three store calls log one error
    // between them.
    EXPECT_EQ(ProgressStore::getInt(bare, "Coins"), 5);
    EXPECT_EQ(log.count("No progress store"), 1);
}

// Zero is also a value that can be stored, so a caller cannot tell an unwritten key from a stored
// 0.
TEST_F(SaveLoadTest, KeysNeverWrittenReadZero) {
    EXPECT_EQ(ProgressStore::getInt(engine, keys::Levels), 0);
    EXPECT_EQ(ProgressStore::getInt(engine, keys::Coins), 0);
    EXPECT_EQ(keys::gun(3), "Gun3");
    EXPECT_EQ(ProgressStore::getInt(engine, keys::gun(3)), 0);
}

}  // namespace
}  // namespace game::test
