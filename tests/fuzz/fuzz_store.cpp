// Fuzzes what the game reads back from disk: the input becomes the key-value database file,
// the text of a date, and a whole file read back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/kv_store.h"
#include "tests/fuzz/work_dir.h"

namespace {

std::string g_dir;

// Clears the work folder: the database, its log files and anything moved aside.
void clearWorkFolder() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(g_dir, ec))
        std::filesystem::remove_all(e.path(), ec);
}

bool writeRaw(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_store: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC", 1);
    tzset();
    grit::log::setConsoleEnabled(false);
    g_dir = grit::fuzz::makeWorkDir("store");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The input as a database file: whatever it holds, the store opens and works.
    const std::string db = g_dir + "/prefs.db";
    clearWorkFolder();
    if (!writeRaw(db, data, size)) fail("cannot write the database file");
    {
        grit::KeyValueStore store(db);
        for (const char* key : {"Levels", "Coins", "Gun0", "Reward_Claim_Datetime", ""}) {
            (void)store.getInt(key);
            (void)store.getString(key);
            (void)store.hasKey(key);
        }
        store.setInt("Coins", 41);
        store.setString("Reward_Claim_Datetime", text.substr(0, 64));
        if (store.getInt("Coins") != 41) fail("a written int does not read back");
        if (store.getString("Reward_Claim_Datetime") != text.substr(0, 64))
            fail("a written string does not read back");
    }
    {
        grit::KeyValueStore reopened(db);
        if (reopened.persistent() && reopened.getInt("Coins") != 41)
            fail("a written int does not survive reopening");
    }

    // The input as date text: anything accepted formats back to the same text (UTC has no gaps).
    if (auto seconds = grit::parseLocalDateTime(text)) {
        if (grit::formatLocalDateTime(*seconds) != text) fail("date text does not round-trip");
    }
    if (auto seconds = grit::parseUtcDateTime(text)) {
        if (grit::formatUtcDateTime(*seconds) != text) fail("UTC date text does not round-trip");
    }

    // The input as a whole file.
    const std::string file = g_dir + "/SavedGame.json";
    if (!writeRaw(file, data, size)) fail("cannot write the text file");
    auto back = grit::files::readFile(file, grit::files::FileKind::Save);
    if (!back || *back != text) fail("a file does not read back byte for byte");
    clearWorkFolder();
    return 0;
}
