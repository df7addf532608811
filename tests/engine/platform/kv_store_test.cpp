/*
 * Exercises a store of ints and strings kept in a SQLite file or, without a usable file, in
 * memory. One pair of helpers writes a set of awkward entries and reads it back, so both kinds of
 * store answer to the same rules. A row of small makers puts unusable files at a path, and one
 * table-driven test runs them all. The later tests take the file away through a kill, permissions
 * or a lock, and check that values live on in memory and reach the file when it can be written
 * again. Log captures count the lines, since how often a fault is reported is checked too.
 */
#include "engine/platform/kv_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <optional>

#include <limits>
#include <random>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_dir.h"

using namespace grit;
using grit::test::TempDir;

namespace {

// The explicit length keeps the bytes after the NUL. Built from the bare literal the key would be
// just "a", and the check that "a" is absent would contradict the write.
const std::string kNulKey("a\0b", 3);
const std::string kNulValue("x\0y", 3);
// Pasted into SQL text, either string would close its quoted literal and begin a new statement.
// Reading both back unchanged shows that they travel as data.
const std::string kHostileKey = "x'); DROP TABLE kv; --";
const std::string kHostileValue = "'; DELETE FROM kv; --";

// The order of writes matters: "Coins" goes from 300 to 310, "Typed" from int to string, and
// "Gone" is set before it is deleted. A change here needs its match in expectFilled.
void fill(KeyValueStore& s) {
    s.setInt("Coins", 300);
    s.setInt("Max", std::numeric_limits<int32_t>::max());
    s.setInt("Min", std::numeric_limits<int32_t>::min());
    s.setString("Reward_Claim_Datetime", "2026-01-01 00:00:00");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: "\x9fe" would be one escape too large for a char.
    s.setString("Name",
                "Gr\xc3\xbc\xc3\x9f"
                "e \xe2\x9c\x93");
    s.setString(kNulKey, kNulValue);
    s.setString(kHostileKey, kHostileValue);
    // The empty string is a key like others and must not be taken for a missing one.
    s.setInt("", 9);
    s.setInt("Typed", 5);
    s.setString("Typed", "5");  // the last write decides the type
    s.setInt("Gone", 1);
    s.deleteKey("Gone");
    s.setInt("Coins", 310);
}

// Reads through a const reference and changes nothing, so it can run on the store that fill wrote
// and again on one reopened from the same file.
void expectFilled(const KeyValueStore& s) {
    EXPECT_EQ(s.getInt("Coins"), 310);
    EXPECT_EQ(s.getInt("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.getInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s.getString("Reward_Claim_Datetime"), "2026-01-01 00:00:00");
    EXPECT_EQ(s.getString("Name"),
              "Gr\xc3\xbc\xc3\x9f"
              "e \xe2\x9c\x93");
    EXPECT_EQ(s.getString(kNulKey), kNulValue);
    EXPECT_FALSE(s.hasKey("a")) << "a key is not cut at a NUL byte";
    EXPECT_EQ(s.getString(kHostileKey), kHostileValue);
    EXPECT_EQ(s.getInt(""), 9);
    // A value of the other type reads as the fallback, both ways.
    EXPECT_EQ(s.getString("Typed"), "5");
    // "Typed" now holds the string "5", which is not parsed as a number: the answer is 0, or the 7
    // passed as fallback, not 5.
    EXPECT_EQ(s.getInt("Typed"), 0);
    EXPECT_EQ(s.getInt("Typed", 7), 7);
    EXPECT_EQ(s.getString("Coins"), "");
    EXPECT_EQ(s.getString("Coins", "none"), "none");
    // Absent keys.
    EXPECT_FALSE(s.hasKey("Gone"));
    EXPECT_EQ(s.getInt("Gone"), 0);
    EXPECT_EQ(s.getInt("Absent", 4), 4);
    EXPECT_EQ(s.getString("Absent"), "");
    EXPECT_EQ(s.getString("Absent", "d"), "d");
}

// With no path there is no file behind the store, so persistent() is false from the start although
// each read gives the right value.
TEST(KeyValueStore, InMemoryStoreFollowsTheReadRules) {
    KeyValueStore s;
    EXPECT_FALSE(s.persistent());
    fill(s);
    expectFilled(s);
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("Coins"));
}

// Each block destroys its store before the next one opens, so the second set of reads can only
// come from the file. The third store shows that deleteAll reached the file as well.
TEST(KeyValueStore, FileStoreKeepsEverythingAcrossReopen) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    LogCapture log;
    {
        KeyValueStore s(path);
        EXPECT_TRUE(s.persistent());
        fill(s);
        expectFilled(s);
    }
    {
        KeyValueStore s(path);
        expectFilled(s);
        s.deleteAll();
    }
    KeyValueStore s(path);
    EXPECT_FALSE(s.hasKey("Coins"));
    EXPECT_FALSE(s.hasKey(kHostileKey));
    EXPECT_TRUE(log.texts(LogLevel::Warning).empty());
}

// The child is killed inside its loop, so the store's destructor does not run there. What the
// parent finds must have been saved by the setters themselves.
TEST(KeyValueStore, ValuesWrittenBeforeTheProcessIsKilledSurvive) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    ASSERT_TRUE(test::forkAndKillWhenReady([&](int readyFd) {
        KeyValueStore s(path);
        for (int i = 0; i < 50; ++i)
            s.setInt("Gun" + std::to_string(i), i * 3);
        s.setString("Reward_Claim_Datetime", "2026-02-03 04:05:06");
        // Overwrites the 21 that the loop stored for i = 7, so the parent expects -1 there and i *
        // 3 elsewhere, such as 24 for "Gun8".
        s.setInt("Gun7", -1);
        // The byte goes out after the last setter has returned, so the kill cannot come before the
        // writes it is meant to follow.
        if (write(readyFd, "k", 1) != 1) _exit(3);
        // pause() returns after a handled signal; the loop keeps the child alive until it is
        // killed.
        for (;;)
            pause();
    }));

    LogCapture log;
    KeyValueStore s(path);
    EXPECT_TRUE(s.persistent());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(s.getInt("Gun" + std::to_string(i)), i == 7 ? -1 : i * 3) << i;
    EXPECT_EQ(s.getString("Reward_Claim_Datetime"), "2026-02-03 04:05:06");
    EXPECT_TRUE(log.texts(LogLevel::Warning).empty());
}

std::string bytesOf(const std::string& path) {
    return files::readFile(path, files::FileKind::Store).value_or("<none>");
}

// The fixed seed gives the same 8192 bytes on each run, so a failure can be repeated.
void makeGarbage(const std::string& path) {
    std::mt19937 rng(7);
    std::string bytes(8192, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    ASSERT_TRUE(files::writeTextAtomic(path, bytes));
}

// A real store whose b-tree pages after the first were overwritten.
void makeDamagedPages(const std::string& path) {
    {
        KeyValueStore s(path);
        for (int i = 0; i < 200; ++i)
            s.setString("k" + std::to_string(i), std::string(100, 'v'));
    }
    std::string bytes = bytesOf(path);
    // 200 values of 100 bytes come to 20000 bytes, well over three pages of 4096, so there are
    // pages behind the first to damage.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    std::mt19937 rng(11);
    // Starting at 4096 spares the first page with the SQLite header. The file still looks like a
    // database, and the damage shows only when later pages are read.
    for (size_t i = 4096; i < bytes.size(); i += 3)
        bytes[i] = static_cast<char>(rng());
    ASSERT_TRUE(files::writeTextAtomic(path, bytes));
}

// A sound SQLite database that is not a store: its "kv" table has another shape.
void makeForeignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (x); INSERT INTO kv VALUES (1)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A store whose key index has lost rows of its table (found by fuzzing): a write through the
// index would land in a row the next opening does not read.
void makeStaleIndex(const std::string& path) {
    // The path is built from the source directory, so the working directory does not matter. The
    // test works on a copy, as the store moves and replaces the file it is given.
    const std::string fixture =
        std::string(GRITLINE_SOURCE_DIR) + "/tests/engine/platform/data/stale_index.db";
    const std::optional<std::string> bytes = files::readFile(fixture, files::FileKind::Store);
    ASSERT_TRUE(bytes.has_value()) << fixture;
    ASSERT_TRUE(files::writeTextAtomic(path, *bytes));
}

// A failed ASSERT returns from this function alone. makeDatabase still goes on to close its
// handle.
void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message ? message : "");
}

// sqlite3_open creates a missing file but opens an existing one as it is, so this can also change
// a store already written, as the test of the newer version does.
void makeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    exec(db, sql);
    sqlite3_close(db);
}

// Another program's databases: never adopted, extended or switched to another journal.
void makeOtherProgramsDatabase(const std::string& path) {
    makeDatabase(path, "PRAGMA application_id = 1234; CREATE TABLE notes (text)");
}
// No application id is set here; only the tables tell that the file belongs to another program.
void makeDatabaseWithOtherTables(const std::string& path) {
    makeDatabase(path, "CREATE TABLE users (name); INSERT INTO users VALUES ('ann')");
}
// The kv table is declared just as in the older store that is accepted further down. The second
// table alone makes the difference.
void makeOurTableBesideOthers(const std::string& path) {
    makeDatabase(path,
                 "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                 "CREATE TABLE users (name)");
}
// Opening a fifo for reading normally blocks until a writer appears, so a store that treated it as
// a plain file would hang here.
void makeFifo(const std::string& path) {
    test::makeFifo(path);
}
// /dev/zero has no end, so reading it whole would never finish.
void makeLinkToZero(const std::string& path) {
    test::makeLink("/dev/zero", path);
}

// Each case opens the path twice. The first opening must set the bad file aside, report it and
// start an empty store; the second must find that new store in order and log nothing at any level.
TEST(KeyValueStore, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        void (*make)(const std::string&);
    };
    for (Case c :
         {Case{"garbage", makeGarbage}, Case{"damaged pages", makeDamagedPages},
          Case{"foreign database", makeForeignDatabase}, Case{"stale index", makeStaleIndex},
          Case{"another program's database", makeOtherProgramsDatabase},
          Case{"tables of another program", makeDatabaseWithOtherTables},
          Case{"our table among others", makeOurTableBesideOthers}, Case{"fifo", makeFifo},
          Case{"link to /dev/zero", makeLinkToZero}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        c.make(path);
        // Taken before the store opens, because afterwards the path holds the fresh store.
        const std::string original = bytesOf(path);
        {
            LogCapture log;
            KeyValueStore s(path);
            ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
            EXPECT_TRUE(log.contains(LogLevel::Error, "corrupt"));
            EXPECT_TRUE(log.contains(LogLevel::Error, path + ".corrupt"));
            EXPECT_TRUE(bytesOf(path + ".corrupt") == original) << "kept byte for byte";
            EXPECT_TRUE(s.persistent());
            // "k1" is one of the keys written by makeDamagedPages, so its absence shows that no
            // rows were carried over from the damaged file.
            EXPECT_FALSE(s.hasKey("k1"));
            s.setInt("Coins", 5);
        }
        LogCapture log;
        KeyValueStore s(path);
        EXPECT_EQ(s.getInt("Coins"), 5);
        EXPECT_TRUE(log.entries().empty());
    }
}

// The first bad file already holds the name ".corrupt", so the second gets ".corrupt.1", and both
// keep their own bytes.
TEST(KeyValueStore, ASecondCorruptionDoesNotOverwriteTheFirst) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    makeGarbage(path);
    const std::string first = bytesOf(path);
    { KeyValueStore s(path); }
    ASSERT_TRUE(files::writeTextAtomic(path, "not a database either, and long enough to tell"));
    LogCapture log;
    KeyValueStore s(path);
    EXPECT_TRUE(log.contains(LogLevel::Error, path + ".corrupt.1"));
    EXPECT_TRUE(bytesOf(path + ".corrupt") == first);
    EXPECT_EQ(bytesOf(path + ".corrupt.1"), "not a database either, and long enough to tell");
}

// Unlike a corrupt file, a path that cannot be opened is not moved aside. The store reports it
// once and then works as an in-memory store.
TEST(KeyValueStore, FileThatCannotBeOpenedKeepsValuesInMemory) {
    TempDir dir;
    // A directory stands where the file should be; a missing folder cannot take the file.
    for (const std::string& path : {dir.path(), dir.file("missing/prefs.db")}) {
        SCOPED_TRACE(path);
        LogCapture log;
        KeyValueStore s(path);
        EXPECT_FALSE(s.persistent());
        ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Error, path));
        s.setInt("Coins", 12);
        EXPECT_EQ(s.getInt("Coins"), 12);
        EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u) << "writes add no more errors";
    }
    EXPECT_TRUE(dir.entries().empty()) << "nothing was created";
}

TEST(KeyValueStore, ReadOnlyFolderStillYieldsItsValuesAndIsLeftUntouched) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    {
        KeyValueStore s(path);
        s.setInt("Coins", 77);
        s.setString("Name", "kept");
    }
    const std::string before = bytesOf(path);
    // The folder loses its write permission too, since SQLite creates its journal files beside the
    // database.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Returns a bit mask of what went wrong, so a child process can report it as exit status.
    auto openReadOnly = [&] {
        LogCapture log;
        KeyValueStore s(path);
        // Each check owns one bit, so a result of 5 means that the store claimed to be persistent
        // and that the new value was not held in memory.
        int wrong = 0;
        if (s.persistent()) wrong |= 1;
        if (s.getInt("Coins") != 77 || s.getString("Name") != "kept") wrong |= 2;
        s.setInt("Coins", 5);
        if (s.getInt("Coins") != 5) wrong |= 4;
        if (log.texts(LogLevel::Warning).size() != 1) wrong |= 8;
        return wrong;
    };
    if (geteuid() == 0) {
        // Root writes anywhere: read it as an unprivileged user instead.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group. Status 100 cannot be mistaken for a mask, which is 15 at most.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
            // _exit skips the destructors of objects copied by the fork, such as dir, which still
            // belong to the parent.
            _exit(openReadOnly());
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(openReadOnly(), 0);
    }
    EXPECT_TRUE(bytesOf(path) == before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"prefs.db"});
    // Files can be removed from a folder only while it is writable, so the permission is given
    // back before dir goes out of scope.
    chmod(dir.path().c_str(), 0755);
}

TEST(KeyValueStore, WritesBlockedByAnotherProcessAreSavedOnceTheLockIsGone) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    LogCapture log;
    KeyValueStore s(path);
    s.setInt("Coins", 1);

    // A second connection stands in for the other process; SQLite keeps the locks of two
    // connections apart even within one process.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.setInt("Coins", 2);  // waits a moment for the lock, then gives up
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.getInt("Coins"), 2) << "the run goes on with the new value";
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // This write also carries the earlier one that was held back: the reopened store finds "Coins"
    // at 2 beside the new "Name".
    s.setString("Name", "kept");
    EXPECT_TRUE(s.persistent());
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getInt("Coins"), 2);
    EXPECT_EQ(reopened.getString("Name"), "kept");
    EXPECT_TRUE(log.contains(LogLevel::Info, "can be written again"));
}

// Returns -1 when the value cannot be read, which differs from the 0 that SQLite reports for an id
// or version never set.
int64_t pragma(const std::string& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, (std::string("PRAGMA ") + name).c_str(), -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    // The statement must be finalized before the close, which otherwise refuses with SQLITE_BUSY.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

TEST(KeyValueStore, StoresCarryTheirOwnMarkAndOlderStoresAreKept) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    // A store written before the mark existed: the table alone, no id, no version.
    makeDatabase(path,
                 "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                 "INSERT INTO kv VALUES ('Levels', 0, 4)");
    LogCapture log;
    {
        KeyValueStore s(path);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.getInt("Levels"), 4);
    }
    EXPECT_TRUE(log.entries().empty());
    // The test set neither number on this file; opening the store added both and kept the row that
    // was there.
    EXPECT_EQ(pragma(path, "application_id"), 0x4752544C);
    EXPECT_EQ(pragma(path, "user_version"), 1);

    // One written by a newer version of the game is read but never written.
    makeDatabase(path, "PRAGMA user_version = 2");
    const std::string before = bytesOf(path);
    KeyValueStore s(path);
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.getInt("Levels"), 4);
    EXPECT_TRUE(log.contains(LogLevel::Error, "newer version of the game (store version 2)"));
    s.setInt("Levels", 5);
    EXPECT_TRUE(bytesOf(path) == before);
}

// A second program holds the file while the store opens, and lets go later. Its last commits
// are still in the log file: the store must never read the main file alone and take its older
// values for the current ones.
TEST(KeyValueStore, ALockHeldThroughTheOpeningIsWaitedOutAndNothingIsLost) {
    struct Case {
        const char* what;
        const char* lock;  // run by the holder after its own commit
        bool readable;     // whether the values can be read under the lock
    };
    const Case cases[] = {
        {"a writer", "BEGIN IMMEDIATE", true},
        {"an exclusive holder",
         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM kv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        {
            KeyValueStore seed(path);
            seed.setInt("Coins", 1);
            seed.setInt("Gems", 7);
        }
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
        // Without automatic checkpoints the commit stays in the log: the main file still says 1
        // for "Coins" while the current value is 5.
        exec(holder, "PRAGMA wal_autocheckpoint = 0; UPDATE kv SET value = 5 WHERE key = 'Coins'");
        exec(holder, c.lock);

        LogCapture log;
        KeyValueStore s(path, StoreOptions{20, 20});
        if (c.readable) {
            EXPECT_EQ(s.getInt("Coins"), 5) << "the log's commit is read";
        } else {
            EXPECT_FALSE(s.hasKey("Coins")) << "no stale value from the main file";
            EXPECT_TRUE(log.contains(LogLevel::Error, "cannot be read yet"));
        }
        // "Levels" is new to the file, while "Gems" already stands there as 7. If the values could
        // be read, both writes win, giving 2 and 9. If not, "Levels" still arrives as 2 but "Gems"
        // goes back to 7.
        s.setInt("Levels", 2);
        s.setInt("Gems", 9);
        EXPECT_FALSE(s.persistent()) << "still locked";
        EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u) << "one line, however many writes";

        // In exclusive locking mode a COMMIT keeps the file lock; closing the connection is what
        // lets go.
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        s.setInt("Energy", 40);
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.getInt("Coins"), 5);
        // Unread values were not known when the run changed them: the file's stay.
        EXPECT_EQ(s.getInt("Gems"), c.readable ? 9 : 7);

        KeyValueStore reopened(path);
        EXPECT_EQ(reopened.getInt("Coins"), 5);
        EXPECT_EQ(reopened.getInt("Levels"), 2);
        EXPECT_EQ(reopened.getInt("Energy"), 40);
        EXPECT_EQ(reopened.getInt("Gems"), c.readable ? 9 : 7);
    }
}

TEST(KeyValueStore, ABatchReachesTheFileAsOneTransaction) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    KeyValueStore s(path);
    {
        KeyValueStore::Batch batch(s);
        s.setInt("Energy", 40);
        s.setInt("Daimonds", 100);
        {
            KeyValueStore::Batch inner(s);
            s.setInt("Coins", 500);
        }
        // The inner batch has already ended here, yet its "Coins" is not in the file: only the end
        // of the outermost batch writes.
        KeyValueStore outside(path);
        EXPECT_FALSE(outside.hasKey("Coins")) << "nothing is written before the batch ends";
        s.setInt("Start", 1);
    }
    KeyValueStore after(path);
    EXPECT_EQ(after.getInt("Energy"), 40);
    EXPECT_EQ(after.getInt("Daimonds"), 100);
    EXPECT_EQ(after.getInt("Coins"), 500);
    EXPECT_EQ(after.getInt("Start"), 1);
}

}  // namespace
