/*
 * Exercises the file helpers against real temporary folders: atomic text writes, the size-bounded
 * reader, content path checks and small path functions. The crash tests fork a writer, let a hook
 * inside the write report its stage through a pipe, and kill the child with SIGKILL. The parent
 * then reads the file and expects one complete version. Globals carry the chosen stage or write
 * number into the child, so they must be set before the fork.
 */
#include "engine/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "tests/support/hostile_files.h"
#include "tests/support/temp_dir.h"

using namespace grit;
using grit::test::TempDir;

namespace {

TEST(Files, TextRoundTripsByteForByteAndOverwritesCompletely) {
    TempDir dir;
    const std::string path = dir.file("SavedGame.json");
    // 3 MiB is above the cap for save files, which is why this test reads back as Scene. As 251 is
    // prime, the pattern runs through all values from 0 to 250, zero bytes included, before it
    // repeats.
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131 % 251);
    // The longest text comes first and the empty one last, so a write that left the tail of an
    // earlier file in place would show. The explicit length 13 keeps the embedded NUL, which a
    // plain literal would end at, and takes in the literal's terminator too.
    const std::string texts[] = {
        big,
        "{\n  \"Level\": 3\n}\n",
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x9c\x93",
        std::string("nul\0inside\r\n", 13),
        "",
    };
    for (const std::string& text : texts) {
        std::string error;
        ASSERT_TRUE(files::writeTextAtomic(path, text, &error)) << error;
        auto back = files::readFile(path, files::FileKind::Scene);
        ASSERT_TRUE(back.has_value());
        // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of megabytes of
        // text.
        EXPECT_TRUE(*back == text) << "read " << back->size() << " bytes, wrote " << text.size();
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"SavedGame.json"}) << "no temporary left";
}

TEST(Files, FailuresAreReportedWithTheirReason) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(files::readFile(dir.file("absent.json"), files::FileKind::Save, &error));
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(files::readFile(dir.path(), files::FileKind::Save, &error))
        << "a directory is not a text file";
    EXPECT_FALSE(error.empty());

    error.clear();
    // The writer does not create missing parent folders; the empty listing below shows that it
    // left nothing behind.
    EXPECT_FALSE(files::writeTextAtomic(dir.file("missing/SavedGame.json"), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(dir.entries().empty());
}

// Whatever stands at a path, the reader returns at once: a FIFO is not waited on, a device is
// not read without end, and no file larger than its kind's cap is taken in.
TEST(Files, TheBoundedReaderTakesOnlyRegularFilesWithinTheCap) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> cases;  // path, expected reason
    for (const test::SpecialFile& f : test::specialFiles()) {
        // One case is added per file, so the size of the list gives each special file its own
        // name.
        const std::string path = dir.file(std::string("special-") + std::to_string(cases.size()));
        f.make(path);
        cases.push_back({path, "not a regular file"});
    }
    cases.push_back({dir.path(), "not a regular file"});
    const std::string big = dir.file("big.json");
    ASSERT_TRUE(
        files::writeTextAtomic(big, std::string(files::maxBytes(files::FileKind::Save) + 1, '[')));
    cases.push_back({big, "larger than any save file (over 1 MB)"});
    for (const auto& [path, reason] : cases) {
        std::string error;
        EXPECT_FALSE(files::readFile(path, files::FileKind::Save, &error)) << path;
        // The whole message is compared, so the path must lead and the reason must follow in
        // exactly these words.
        EXPECT_EQ(error, path + ": " + reason);
    }
    const std::string exact = dir.file("exact.json");
    ASSERT_TRUE(
        files::writeTextAtomic(exact, std::string(files::maxBytes(files::FileKind::Save), ' ')));
    EXPECT_TRUE(files::readFile(exact, files::FileKind::Save)) << "the cap itself is allowed";
}

// One rule for every content loader: relative, no "..", and inside the folder once links are
// followed.
TEST(Files, ContentPathsStayInsideTheContentFolder) {
    TempDir samples;
    ASSERT_TRUE(files::writeTextAtomic(samples.file("sample.json"), "{}"));
    test::HostileContent content(samples.file("sample.json"), ".json");
    for (const std::string& path : content.good()) {
        std::string error;
        const std::string full = files::resolveContentPath(content.root(), path, &error);
        // rfind with position 0 tests for a prefix. The added slash keeps a sibling folder whose
        // name merely starts with the root's name from passing.
        EXPECT_EQ(full.rfind(content.root() + "/", 0), 0u) << path << ": " << error;
    }
    for (const auto& [path, what] : content.hostile()) {
        std::string error;
        std::string full = files::resolveContentPath(content.root(), path, &error);
        if (what == std::string("a link to a device") || what == std::string("a FIFO")) {
            // Inside the folder by name; the reader refuses what it is.
            if (!full.empty()) {
                // Two outcomes are fine for these: the path is refused and error is already set,
                // or it resolves and the reader sets error when it refuses the file. The check
                // after the branch covers both.
                EXPECT_FALSE(files::readFile(full, files::FileKind::Template, &error));
            }
        } else {
            EXPECT_EQ(full, "") << what;
        }
        EXPECT_FALSE(error.empty()) << what;
    }
    for (const char* bad : {"", "/etc/passwd", "..", "a/../b", "a\\b", "a/..", "../x"})
        EXPECT_FALSE(files::isSafeContentPath(bad)) << bad;
    // A ".." counts only as a whole path component, so "..a" and "a.." are ordinary names.
    for (const char* fine : {"a", "a/b.json", "..a/b", "a../b", "./a"})
        EXPECT_TRUE(files::isSafeContentPath(fine)) << fine;
}

TEST(Files, PathHelpers) {
    TempDir dir;
    EXPECT_EQ(files::join("a", "b"), "a/b");
    EXPECT_EQ(files::join("a/", "b"), "a/b");
    EXPECT_EQ(files::join("", "b"), "b");
    // An absolute second part replaces the first instead of being appended to it.
    EXPECT_EQ(files::join("a", "/abs"), "/abs");
    EXPECT_EQ(files::parentDirectory("a/b/c.json"), "a/b");
    EXPECT_EQ(files::parentDirectory("c.json"), ".");
    EXPECT_EQ(files::parentDirectory("/c.json"), "/");

    const std::string nested = dir.file("x/y/z");
    EXPECT_TRUE(files::makeDirectories(nested));
    EXPECT_TRUE(files::makeDirectories(nested)) << "already there";
    ASSERT_TRUE(files::writeTextAtomic(dir.file("f"), "1"));
    EXPECT_FALSE(files::makeDirectories(dir.file("f/sub"))) << "a file is in the way";
    EXPECT_TRUE(files::exists(dir.file("f")));
    EXPECT_TRUE(files::remove(dir.file("f")));
    EXPECT_FALSE(files::exists(dir.file("f")));
    // Removing what is absent counts as success, so callers need not check first. A directory is a
    // failure, even an empty one such as x/y/z.
    EXPECT_TRUE(files::remove(dir.file("f"))) << "already gone";
    EXPECT_FALSE(files::remove(nested)) << "directories are not removed";
}

// --- A writer killed by SIGKILL -------------------------------------------------------------

// The child tells the parent through this pipe that it reached the stage to be killed at.
int g_notifyFd = -1;
// Read by the hook in the child, which gets its own copy of these globals at the fork. Changes
// made there do not reach the parent, so g_writesSeen starts at 0 again in every round.
files::WriteStage g_killStage = files::WriteStage::PartWritten;
int g_notifyOnWrite = 0;  // free-running writer: notify during this write (0-based)
int g_writesSeen = 0;

// Reports the stage and then blocks for good, so the kill lands exactly there and the write gets
// no further. If the pipe fails, _exit ends the child at once without running the exit handlers it
// inherited from the test process.
void holdAtStage(files::WriteStage stage) {
    if (stage != g_killStage) return;
    if (write(g_notifyFd, "k", 1) != 1) _exit(3);
    for (;;)
        pause();
}

// Unlike holdAtStage this returns after reporting, so the writer runs on and the kill lands at an
// arbitrary moment. The counter goes up at every PartWritten, also when no report is due.
void notifyMidWrite(files::WriteStage stage) {
    if (stage != files::WriteStage::PartWritten) return;
    if (g_writesSeen++ == g_notifyOnWrite && write(g_notifyFd, "k", 1) != 1) _exit(3);
}

// Carries the number at both ends around 1 MiB of one letter, so a cut or mixed file can't equal
// any version. Versions 1 and 27 share the letter 'b' but still differ in their numbers.
std::string version(int n) {
    return "version " + std::to_string(n) + "\n" +
           std::string(1 << 20, static_cast<char>('a' + n % 26)) + "\nend " + std::to_string(n) +
           "\n";
}

// Forks a writer that installs `hook` and calls `body`; returns after it was SIGKILLed.
template <class Body>
void runWriterAndKill(files::WriteStageHook hook, Body body) {
    // The lambda runs in the child, so the hook is installed there alone and the parent's own
    // writes are not held up.
    EXPECT_TRUE(test::forkAndKillWhenReady([&](int readyFd) {
        g_notifyFd = readyFd;
        files::setWriteStageHookForTests(hook);
        body();
    })) << "the writer must die by the signal";
}

TEST(FilesAtomicWrite, KilledAtEachStageLeavesTheOldOrTheNewFile) {
    const std::string oldText = version(1), newText = version(2);
    struct Case {
        files::WriteStage stage;
        bool expectNew;
    };
    // The rename is the turning point: a writer killed before it leaves the old text, one killed
    // after it leaves the new text.
    for (Case c :
         {Case{files::WriteStage::PartWritten, false}, Case{files::WriteStage::Synced, false},
          Case{files::WriteStage::Renamed, true}}) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        TempDir dir;
        const std::string path = dir.file("SavedGame.json");
        ASSERT_TRUE(files::writeTextAtomic(path, oldText));
        g_killStage = c.stage;
        runWriterAndKill(holdAtStage, [&] { files::writeTextAtomic(path, newText); });

        auto after = files::readFile(path, files::FileKind::Scene);
        ASSERT_TRUE(after.has_value());
        EXPECT_TRUE(*after == (c.expectNew ? newText : oldText));
        if (!c.expectNew) {
            // Two entries are the untouched old file and the temporary that the killed writer
            // could not rename.
            EXPECT_EQ(dir.entries().size(), 2u) << "the dead writer's temporary";
        }

        // The next write is not disturbed by the leftover and tidies it away.
        ASSERT_TRUE(files::writeTextAtomic(path, "after"));
        EXPECT_EQ(files::readFile(path, files::FileKind::Scene), "after");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"SavedGame.json"});
    }
}

TEST(FilesAtomicWrite, WriterKilledWhileRewritingNeverLeavesATornFile) {
    TempDir dir;
    const std::string path = dir.file("SavedGame.json");
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(files::writeTextAtomic(path, version(0)));
        // The child rewrites the file again and again; it is killed at some moment after it
        // started its `round`-th write.
        g_notifyOnWrite = round;
        // In round 2 the report comes while version 3 is being written, so versions 1 and 2 are
        // already in place and the file holds version 2 or a later one.
        runWriterAndKill(notifyMidWrite, [&] {
            for (int n = 1;; ++n)
                files::writeTextAtomic(path, version(n));
        });

        auto text = files::readFile(path, files::FileKind::Scene);
        ASSERT_TRUE(text.has_value());
        int n = -1;
        // The number at the head tells which version to rebuild; comparing the whole text then
        // exposes a tail from another version.
        ASSERT_EQ(std::sscanf(text->c_str(), "version %d", &n), 1) << "round " << round;
        EXPECT_TRUE(*text == version(n)) << "round " << round << ": version " << n << " is torn";
    }
}

}  // namespace

namespace {

// Returns the id of a process that has ended. Without waitpid the child would stay a zombie, and
// its id would still look like that of an existing process.
pid_t deadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Where every start gets the same process id (containers), a crash's temporaries carry the id
// of the next run too: they must neither block its writes nor stay for ever.
TEST(FilesAtomicWrite, LeftoverTemporariesNeverBlockAWriteAndGoAtStartUp) {
    TempDir dir;
    const std::string path = dir.file("SavedGame.json");
    // Names as this very process would use them, so the id alone can't tell these leftovers from
    // its own current work.
    const std::string own = "SavedGame.json.tmp-" + std::to_string(getpid()) + "-";
    for (int n = 0; n < 128; ++n)  // a crash of an earlier run with this id, any counter
        std::ofstream(dir.file(own + std::to_string(n))) << "left";
    const std::string dead = "progress.db.tmp-" + std::to_string(deadPid()) + "-00000000deadbeef";
    // The parent process is alive for as long as the test runs, so its id stands for another
    // writer still at work.
    const std::string live = "navmesh.tmp-" + std::to_string(getppid()) + "-0123456789abcdef";
    for (const std::string& name : {dead, live})
        std::ofstream(dir.file(name)) << "left";

    std::string error;
    ASSERT_TRUE(files::writeTextAtomic(path, "saved", &error)) << error;
    EXPECT_EQ(files::readFile(path, files::FileKind::Save), "saved");

    // 128 files with this process's id plus the one of the dead process. The total also shows that
    // the write above removed none of them.
    EXPECT_EQ(files::removeLeftoverTemporaries(dir.path()), 129);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"SavedGame.json", live}))
        << "a running writer's temporary stays";
}

}  // namespace
