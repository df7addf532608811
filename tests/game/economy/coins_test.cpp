// The currency store: the first-launch grant, the energy ceiling, unbounded balances and the
// 32-bit clamp, all without needing a live store component.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

class CoinsTest : public FlowTest {
  protected:
    // Entries that are exactly the currency log line.
    int coinLines() const {
        int n = 0;
        for (const auto& e : log.entries())
            n += e.text == "Coin";
        return n;
    }
};

// The in-memory store begins empty, so the first menu pays 40, 100 and 500, sets "Start" to 1 and
// logs three currency lines.
TEST_F(CoinsTest, TheFirstLaunchGrantIsPaidOnce) {
    startAtMenu();
    EXPECT_EQ(store->getInt("Energy"), 40);
    EXPECT_EQ(store->getInt("Daimonds"), 100);
    EXPECT_EQ(store->getInt("Coins"), 500);
    EXPECT_EQ(store->getInt("Start"), 1);
    EXPECT_EQ(coinLines(), 3);

    // Lowering the balance to 20 makes a second grant visible: paid again it would read 500 or
    // 520, and the line count would go past 3.
    store->setInt("Coins", 20);
    ASSERT_TRUE(engine.loadNow("MainMenu"));
    frames(2);
    EXPECT_EQ(store->getInt("Coins"), 20);
    EXPECT_EQ(coinLines(), 3);
}

// --- A first launch killed at each of its writes --------------------------------------------

// An SQLite file system that passes everything to the default one, and ends the process the way
// a kill does (no clean-up, nothing more written) just before write call number `killAt` (a
// write, truncate, sync or delete of any of the store's files).
struct KillingVfs {
    // The state is static because SQLite's callbacks are plain function pointers: the lambdas
    // below can convert to them only if they capture nothing.
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    static inline int calls = 0, killAt = 0;

    // SQLite allocates this block and sees it as an sqlite3_file, so `head` has to stay the first
    // member. `real` points at the default file system's own file object, which lies in the same
    // allocation straight after this struct.
    struct File {
        sqlite3_file head;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    // The count goes up before the comparison, so the first write is number 1 and a `killAt` of 0
    // never matches. _exit runs no destructors or exit handlers, which leaves SQLite no chance to
    // roll back or close, and its status 9 is what the parent looks for.
    static void writing() {
        if (++calls == killAt) _exit(9);
    }

    static void install(int killAtCall) {
        calls = 0;
        killAt = killAtCall;
        // The default has to be looked up before this wrapper is registered. Looked up afterwards,
        // it would be the wrapper itself and each forwarded call would recurse without end, so
        // install may run once per process, as it does in each forked child.
        base = sqlite3_vfs_find(nullptr);
        // Copying the whole default keeps its other entries, such as path and randomness
        // functions, working as they are; open and delete are the two replaced.
        vfs = *base;
        vfs.zName = "killing";
        // SQLite reserves this many bytes per open file, so the size has to cover the wrapper and
        // the real file object behind it.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
        vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags,
                       int* outFlags) {
            auto* file = reinterpret_cast<File*>(f);
            file->real = reinterpret_cast<sqlite3_file*>(file + 1);
            int rc = base->xOpen(base, name, file->real, flags, outFlags);
            // By SQLite's rule, a null method table after xOpen means xClose must not be called.
            // The wrapper copies that signal from the real open, so a file that failed to open is
            // not closed through a missing table.
            file->head.pMethods = file->real->pMethods ? &methods : nullptr;
            return rc;
        };
        vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
            // Deletes count as writes because in rollback-journal mode removing the journal is the
            // step that commits a transaction, which makes the moment just before it a kill point
            // worth testing.
            writing();
            return base->xDelete(base, name, syncDir);
        };
        // Version 3 tells SQLite that the table extends to the shared-memory and memory-mapping
        // methods, so the default file system's table must supply those as well for the forwards
        // below to work.
        methods.iVersion = 3;
        methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        methods.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), out, n, at);
        };
        methods.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
            writing();
            return real(f)->pMethods->xWrite(real(f), data, n, at);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            writing();
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        methods.xSync = [](sqlite3_file* f, int flags) {
            writing();
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        methods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) {
            return real(f)->pMethods->xUnlock(real(f), l);
        };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        // Shared-memory calls are forwarded without counting, so no kill point falls on them.
        methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                             void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int del) {
            return real(f)->pMethods->xShmUnmap(real(f), del);
        };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), at, p);
        };
        // As the default, the wrapper serves connections opened from here on that name no file
        // system of their own. It therefore has to be installed before the store is opened.
        sqlite3_vfs_register(&vfs, /*makeDefault=*/1);
    }
};

// However a first launch ends, at whichever of its writes, the next launch finds the grant paid
// exactly once: its keys reach the store together or not at all.
TEST_F(CoinsTest, AFirstLaunchKilledAtAnyWritePaysTheGrantExactlyOnce) {
    // The store is a file here, since an in-memory one would vanish with the killed child and
    // leave nothing for the next launch to find.
    const std::string path = (dataDir / "progress.db").string();
    auto launch = [&] {
        store = std::make_shared<grit::KeyValueStore>(path);
        engine.provide<grit::KeyValueStore>(store);
        startAtMenu();
        frames(2);
        // Putting an empty store in the engine and dropping the fixture's own pointer gives up
        // both references held here, so that the database can close before the file is opened
        // again.
        engine.provide<grit::KeyValueStore>(std::make_shared<grit::KeyValueStore>());
        store.reset();
    };
    // Runs a first launch in a child process killed at write `killAt` (never when 0); returns
    // the number of writes it made when it ran to its end, -1 when it was killed.
    auto launchInChild = [&](int killAt) {
        // A forked child works on its own copy of memory, so its write count has to come back
        // through a pipe.
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // Installed after the fork, the killing file system exists in the child alone; the
            // parent goes on using the default one.
            KillingVfs::install(killAt);
            launch();
            // The count is taken after launch() has let go of the store, so writes made while it
            // closes are included.
            const int calls = KillingVfs::calls;
            // _exit keeps the child from returning into the test framework, where TearDown would
            // delete the data directory the parent still needs. Status 3 marks a count that could
            // not be sent.
            _exit(write(fds[1], &calls, sizeof calls) == sizeof calls ? 0 : 3);
        }
        // The parent must close its copy of the write end. Otherwise the read below would never
        // see end of file after a child was killed, and the test would hang.
        close(fds[1]);
        int calls = -1;
        if (read(fds[0], &calls, sizeof calls) != sizeof calls) calls = -1;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        // A child that sent no count must have ended with the kill's status 9; one that sent its
        // count must have ended with 0.
        EXPECT_EQ(WEXITSTATUS(status), calls < 0 ? 9 : 0);
        return calls;
    };

    // A first run without a kill counts the writes, which sets the range for the loop. Requiring
    // more than 5 stops the test from passing on a loop that hardly runs.
    const int writes = launchInChild(0);
    ASSERT_GT(writes, 5);
    for (int killAt = 1; killAt <= writes; ++killAt) {
        SCOPED_TRACE("killed before write " + std::to_string(killAt) + " of " +
                     std::to_string(writes));
        // Each round starts from an empty directory, as the counting run did, so that write number
        // `killAt` falls at the same point and no database or journal from the round before is
        // picked up.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        ASSERT_EQ(launchInChild(killAt), -1);
        // This static belongs to the parent process and survives from round to round, so it is
        // cleared to let the next launch begin without earlier progress.
        SaveData::Instance.reset();
        launch();  // the next launch, to its end
        // A separate store opened on the same path shows what reached the disk, not what the
        // launch held in memory.
        grit::KeyValueStore after(path);
        EXPECT_EQ(after.getInt("Start"), 1);
        EXPECT_EQ(after.getInt("Energy"), 40);
        EXPECT_EQ(after.getInt("Daimonds"), 100);
        EXPECT_EQ(after.getInt("Coins"), 500);
    }
}

TEST_F(CoinsTest, TheCoinTextFollowsTheBalanceEveryFrame) {
    startAtMenu();
    frames(1);
    EXPECT_EQ(widgets::text(coinText), "500");
    // The add changes the stored balance, and the text catches up on the next frame: 500 + 300 =
    // 800.
    CoinsManager::t_Add(engine, 300, Treasurery::Coins);
    frames(1);
    EXPECT_EQ(widgets::text(coinText), "800");
}

TEST_F(CoinsTest, AddsAndDeletesFollowTheCeilingAndNoFloor) {
    struct Case {
        Treasurery type;
        int start;
        bool add;
        int amount;
        int expected;
    };
    // The limits drive the clamp rows. For example, 5 - min is 5 + 2147483648, too large for an
    // int, so max is expected, while 1 + min still fits and gives min + 1 unclamped.
    const int max = std::numeric_limits<int>::max(), min = std::numeric_limits<int>::min();
    // The energy ceiling of 40 applies to the sum after an add, even an add of 0: 35 + 10 = 45
    // becomes 40, and 45 + 0 becomes 40, yet 45 - 10 = 35 stays. Deletes have no floor at zero, so
    // 10 - 30 gives -20.
    const Case cases[] = {
        {Treasurery::Energy, 35, true, 10, 40},
        {Treasurery::Energy, 40, true, 0, 40},
        {Treasurery::Energy, 45, true, 0, 40},
        {Treasurery::Energy, 45, true, -10, 35},
        {Treasurery::Energy, 10, false, 30, -20},
        {Treasurery::Coins, 500, true, 300, 800},
        {Treasurery::Coins, 500, false, 600, -100},
        {Treasurery::Daimonds, 0, true, 100, 100},
        {Treasurery::Coins, max - 10, true, 300, max},
        {Treasurery::Coins, min + 1, false, 5, min},
        {Treasurery::Coins, 5, false, min, max},
        {Treasurery::Daimonds, 1, true, min, min + 1},
    };
    for (const Case& c : cases) {
        const char* key = treasureryKey(c.type);
        // The start value is written straight to the store, past the ceiling, which is how energy
        // can begin at 45.
        store->setInt(key, c.start);
        if (c.add)
            CoinsManager::t_Add(engine, c.amount, c.type);
        else
            CoinsManager::t_Delete(engine, c.amount, c.type);
        EXPECT_EQ(store->getInt(key), c.expected)
            << key << " " << c.start << (c.add ? " + " : " - ") << c.amount;
        EXPECT_EQ(CoinsManager::t_currentAmount(engine, c.type), c.expected);
    }
    EXPECT_FALSE(CoinsManager::instance);  // none of it needed a live store
}

TEST_F(CoinsTest, EveryAddLogsCoinAndDeletesDoNot) {
    // No menu is loaded here, so no grant lines are in the log and the two adds account for the
    // whole count.
    CoinsManager::t_Add(engine, 1, Treasurery::Energy);
    CoinsManager::t_Add(engine, 1, Treasurery::Daimonds);
    CoinsManager::t_Delete(engine, 1, Treasurery::Coins);
    EXPECT_EQ(coinLines(), 2);
}

TEST_F(CoinsTest, AnUnknownCurrencyTouchesNothing) {
    // The values 7 and -1 stand for no currency. Three calls are made but two warnings expected,
    // for the add and the delete; the read just answers 0.
    CoinsManager::t_Add(engine, 5, static_cast<Treasurery>(7));
    CoinsManager::t_Delete(engine, 5, static_cast<Treasurery>(-1));
    EXPECT_EQ(CoinsManager::t_currentAmount(engine, static_cast<Treasurery>(7)), 0);
    EXPECT_EQ(log.count("Unknown currency"), 2);
}

TEST_F(CoinsTest, ALiveStoreKeepsTheSlot) {
    startAtMenu();
    grit::Ref<CoinsManager> first = CoinsManager::instance;
    // The second component is added while the first is alive, and must not take over the static
    // instance that the menu's store already holds.
    auto& second = engine.createObject("MoreCoins").addComponent<CoinsManager>();
    EXPECT_TRUE(CoinsManager::instance == first);
    EXPECT_NE(CoinsManager::instance.get(), &second);
}

}  // namespace
}  // namespace game::test
