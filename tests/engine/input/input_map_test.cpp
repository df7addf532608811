/*
 * Checks how the input map and the player's rebinding file are read, merged and refused. The
 * shipped map is loaded from the source tree and serves as the baseline; rebinding files are
 * written to a temporary folder and applied to a copy of it. LogCapture shows what was reported,
 * since a bad file ends in log lines and kept or empty bindings rather than in a failed start. The
 * later tests feed malformed, oversized and special files through the same calls.
 */
#include "engine/input/input_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "tests/support/hostile_files.h"

namespace grit::input {
namespace {

namespace fs = std::filesystem;

// GRITLINE_SOURCE_DIR has to be defined by the build; with it the test reads the real content file
// whatever the working directory is.
std::string shippedPath() {
    return std::string(GRITLINE_SOURCE_DIR) + "/content/input.json";
}

void writeFile(const fs::path& p, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on file before a
    // loader opens it. Binary mode keeps the line breaks as written, on which the expected line
    // numbers depend.
    std::ofstream(p, std::ios::binary) << text;
}

// A folder of its own for one test, removed with its contents when the object goes out of scope.
// It must be created inside a running test, because the folder is named after the current one.
class TempDir {
  public:
    TempDir() {
        path_ =
            fs::temp_directory_path() /
            ("gritline_input_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that broke off may have left under the same name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

TEST(InputMapTest, ShippedFileLoadsCleanlyAndBindsEveryGameControl) {
    LogCapture log;
    InputMap shipped = loadInputMap(shippedPath());
    // The shipped file may not cause even a warning. The text after << is evaluated only when the
    // check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.entries().empty()) << log.texts().front();
    for (const char* name : {"Fire1", "Fire2", "Reload", "Jump", "Run", "Roll", "Crouch",
                             "Interact", "Next", "Previous", "Pause"}) {
        const ButtonDef* b = shipped.button(name);
        // Stops the test here, since the next line would dereference a null pointer for a missing
        // button.
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->bindings.empty()) << name;
    }
    for (const char* name :
         {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Crouch", "Mouse ScrollWheel"})
        EXPECT_NE(shipped.axis(name), nullptr) << name;
    EXPECT_EQ(bindingName(shipped.button("Jump")->bindings.front()), "f");
    EXPECT_EQ(shipped.axis("Horizontal")->deadZone, 0.15f);
}

TEST(InputMapTest, NoTwoCommandsShareAControlAndRawKeysStayFree) {
    InputMap m = loadInputMap(shippedPath());
    // Holds the names of the controls taken so far, by buttons and axes together, so a key used by
    // a button and again by an axis is caught too.
    std::set<std::string> used;
    auto claim = [&](const Binding& b, const std::string& who) {
        // insert gives false in second when the name is already there, which is what marks the
        // clash.
        EXPECT_TRUE(used.insert(bindingName(b)).second) << bindingName(b) << " again in " << who;
    };
    for (const auto& b : m.buttons)
        for (const auto& x : b.bindings)
            claim(x, b.name);
    for (const auto& a : m.axes) {
        for (const auto& x : a.positive)
            claim(x, a.name);
        for (const auto& x : a.negative)
            claim(x, a.name);
    }
    // Read directly by the game or the window.
    for (const char* raw : {"f2", "f3", "f11", "v", "tab", "l", "g", "return"})
        EXPECT_EQ(used.count(raw), 0u) << raw;
    // The crouch axis is read with ±0.9 thresholds that rewrite the crouch flags: no keys on it.
    const AxisDef* crouch = m.axis("Crouch");
    EXPECT_TRUE(crouch->positive.empty());
    EXPECT_TRUE(crouch->negative.empty());
    EXPECT_EQ(crouch->mouse, MouseAxis::None);
    // Space brakes a vehicle and a held jump is full throttle: never one key for both.
    const ButtonDef* jump = m.button("Jump");
    const ButtonDef* handbrake = m.button("Handbrake");
    ASSERT_TRUE(jump && handbrake);
    // The claims above have already shown that no binding is used twice, so finding space here
    // also keeps it off Jump.
    EXPECT_EQ(bindingName(handbrake->bindings[0]), "space");
}

TEST(InputMapTest, BindingNamesRoundTrip) {
    // Key 0 is left out; the codes from 1 up must have a name that parses back to the same
    // binding.
    for (int k = 1; k < kKeyCount; ++k) {
        Binding b{Binding::Device::Key, static_cast<uint16_t>(k)};
        EXPECT_EQ(parseBinding(bindingName(b)), b) << bindingName(b);
    }
    EXPECT_EQ(parseBinding("mouse x2"), (Binding{Binding::Device::Mouse, 4}));
    EXPECT_EQ(parseBinding("pad dpad up"), (Binding{Binding::Device::Pad, 11}));
    for (const char* bad : {"", "none", "mouse", "mouse side", "pad", "pad z", "Left Shift"})
        EXPECT_FALSE(parseBinding(bad)) << bad;
    // One leading minus turns the axis round by giving it a scale of -1; a second one makes the
    // name invalid.
    EXPECT_EQ(parsePadAxisSource("-righty")->scale, -1.0f);
    EXPECT_FALSE(parsePadAxisSource("--leftx"));
}

TEST(InputMapTest, BadMapFilesAreErrorsNamingFileAndLine) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"{\n  \"format\": \"gritline-input-map\",\n  \"version\": 1,\n  \"buttons\": {\n    "
         "\"Jump\": [\"space\",]\n  }\n}",
         "map.json: line 5"},
        {"{\"format\": \"something-else\", \"version\": 1}", "map.json: not an input file"},
        {"{\"format\": \"gritline-input-map\", \"version\": 9}", "unsupported version 9"},
        {"{\"format\": \"gritline-input-map\", \"version\": 1,\n\"buttons\": {\n\"Jump\": "
         "[\"hyperspace\"]}}",
         "map.json:3: button \"Jump\": unknown binding \"hyperspace\""},
        {"{\"format\": \"gritline-input-map\", \"version\": 1,\n\"axes\": {\n\"Vertical\": "
         "{\"deadZone\": 2}}}",
         "map.json:3: axis \"Vertical\": deadZone out of range"},
        {"{\"format\": \"gritline-input-map\", \"version\": 1, \"axes\": {\"V\": {\"speed\": 1}}}",
         "unknown field \"speed\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseInputMap(c.text, "map.json", error));
        // Looks for a part of the message, so its remaining wording may change without breaking
        // the test.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

TEST(InputMapTest, ABrokenOrMissingShippedMapIsOneErrorAndBindsNothing) {
    TempDir dir;
    writeFile(dir.file("input.json"), "{ not json");
    for (const std::string& path : {dir.file("input.json"), dir.file("absent.json")}) {
        // A new capture for each path, so the count of one error holds for the broken file and the
        // absent one separately.
        LogCapture log;
        InputMap m = loadInputMap(path);
        ASSERT_EQ(log.entries().size(), 1u) << path;
        EXPECT_TRUE(log.contains(LogLevel::Error, path)) << log.texts().front();
        EXPECT_TRUE(log.contains(LogLevel::Error, "no controls are bound"));
        EXPECT_TRUE(m.buttons.empty());
        EXPECT_TRUE(m.axes.empty());
    }
}

TEST(InputMapTest, RebindingSurvivesRestartAndBadEntriesFallBackToTheShippedOnes) {
    TempDir dir;
    const std::string path = dir.file(kRebindingFile);
    // Kept unchanged as the reference: saveRebinding is given it beside the changed map, and later
    // checks compare against it.
    const InputMap shipped = loadInputMap(shippedPath());
    {
        // A run where the player moves Jump to J and makes the mouse look faster.
        InputMap m = shipped;
        m.button("Jump")->bindings = {*parseBinding("j")};
        m.axis("Mouse X")->sensitivity = 0.25f;
        ASSERT_TRUE(saveRebinding(path, m, shipped));
    }
    {
        // The next run: shipped map plus the file.
        InputMap m = shipped;
        // Returns how many entries took effect: Jump and Mouse X. Controls the player left alone
        // are not counted.
        EXPECT_EQ(applyRebinding(m, path), 2);
        Input input(m);
        input.beginFrame(std::vector<InputEvent>{InputEvent::key(EventType::KeyDown, Key::J),
                                                 InputEvent::mouseMove(0, 0, 4, 0)},
                         1.0 / 64);
        EXPECT_TRUE(input.buttonDown("Jump"));
        // 4 pixels of movement at the saved sensitivity of 0.25 give 1.0.
        EXPECT_FLOAT_EQ(input.axis("Mouse X"), 1.0f);
        EXPECT_EQ(m.button("Fire1")->bindings, shipped.button("Fire1")->bindings);
    }
    // A hand-edited file with one good and three bad entries.
    writeFile(path,
              "{\"format\": \"gritline-input-bindings\", \"version\": 1,\n"
              "\"buttons\": {\n"
              "  \"Reload\": [\"t\"],\n"
              "  \"Jump\": [\"warp drive\"],\n"
              "  \"Teleport\": [\"k\"]\n"
              "},\n"
              "\"axes\": {\"Vertical\": {\"gravity\": \"fast\"}}}\n");
    InputMap m = shipped;
    LogCapture log;
    // Entries are judged one by one: Reload is taken although the other three are refused, and a
    // refused entry leaves the shipped value in place.
    EXPECT_EQ(applyRebinding(m, path), 1);
    EXPECT_EQ(m.button("Reload")->bindings, std::vector<Binding>{*parseBinding("t")});
    EXPECT_EQ(m.button("Jump")->bindings, shipped.button("Jump")->bindings);
    EXPECT_EQ(m.axis("Vertical")->gravity, shipped.axis("Vertical")->gravity);
    // The number after the file name is the line of the entry in the text above: Jump on 4,
    // Teleport on 5, Vertical on 7.
    EXPECT_TRUE(log.contains(LogLevel::Error, std::string(kRebindingFile) + ":4: entry \"Jump\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, ":5: entry \"Teleport\": no such button"));
    EXPECT_TRUE(log.contains(LogLevel::Error, ":7: entry \"Vertical\": gravity must be a number"));

    // A file that is not ours changes nothing.
    writeFile(path, "{\"format\": \"gritline-input-map\", \"version\": 1}");
    InputMap untouched = shipped;
    EXPECT_EQ(applyRebinding(untouched, path), 0);
    EXPECT_TRUE(log.contains(LogLevel::Error, "not an input file"));
    // No file at all is the normal case: silent.
    log.clear();
    // Unlike loadInputMap, which reports an absent file as an error, this accepts it without a
    // word.
    EXPECT_EQ(applyRebinding(untouched, dir.file("absent.json")), 0);
    EXPECT_TRUE(log.entries().empty());
}

// The rebinding file lives in the data folder, where anything may be put: whatever it holds,
// the start goes on with the shipped bindings and a few lines naming the file.
TEST(InputMapTest, HostileRebindingFilesKeepTheShippedBindings) {
    const std::string head = "{\"format\": \"gritline-input-bindings\", \"version\": 1, ";
    std::string manyBad = head + "\"buttons\": {";
    // Makes 50,000 entries named "0", "1" and so on, none of them a button. The comma goes before
    // each entry but the first, to keep the JSON valid.
    for (int i = 0; i < 50000; ++i)
        manyBad += (i ? ", \"" : "\"") + std::to_string(i) + "\": [\"k\"]";
    manyBad += "}}";
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // The header takes 52 characters, so 1e400, too large for a double, ends at column 93 and the
    // error points just past it. Both deep cases are refused at a path of eight parts, whether the
    // arrays start under version or under pad. With many bad entries, ten are reported singly and
    // the other 49,990 are summed up in one line.
    const Case cases[] = {
        {"number out of range", head + "\"axes\": {\"Horizontal\": {\"deadZone\": 1e400}}}",
         "line 1, column 94: number overflow parsing '1e400'"},
        {"deep version",
         "{\"format\": \"gritline-input-bindings\", \"version\": " + std::string(200000, '[') +
             std::string(200000, ']') + "}",
         "nested deeper than 8 levels at /version/0/0/0/0/0/0/0;"},
        {"deep pad",
         head + "\"axes\": {\"Horizontal\": {\"pad\": " + std::string(200000, '[') +
             std::string(200000, ']') + "}}}",
         "nested deeper than 8 levels at /axes/Horizontal/pad/0/0/0/0/0;"},
        {"version as text",
         "{\"format\": \"gritline-input-bindings\", \"version\": \"" + std::string(1 << 19, 'x') +
             "\"}",
         "unsupported version a string \"xxxxxxxx"},
        {"many bad entries", manyBad, "49990 more bad entries"},
    };
    TempDir dir;
    const std::string path = dir.file(kRebindingFile);
    const InputMap shipped = loadInputMap(shippedPath());
    auto expectShipped = [&](const InputMap& m, const std::string& what) {
        // Comparing the whole map as JSON also catches a field that was changed before the file
        // was refused.
        EXPECT_EQ(inputMapToJson(m), inputMapToJson(shipped)) << what;
    };
    for (const Case& c : cases) {
        writeFile(path, c.text);
        InputMap m = shipped;
        LogCapture log;
        EXPECT_EQ(applyRebinding(m, path), 0) << c.what;
        expectShipped(m, c.what);
        // Ten single entries and the line that sums up the rest make eleven at most, however long
        // the file is.
        EXPECT_LE(log.texts(LogLevel::Error).size(), 11u) << c.what;
        EXPECT_TRUE(log.contains(LogLevel::Error, path)) << c.what;
        EXPECT_TRUE(log.contains(LogLevel::Error, c.expected))
            << c.what << ": " << log.texts().back();
        // Keeps the file from filling the log through a quoted value: the version text above is
        // 524,288 characters long, and only its start may be repeated.
        for (const std::string& line : log.texts())
            EXPECT_LT(line.size(), 400u) << c.what;
    }
    for (const grit::test::SpecialFile& special : grit::test::specialFiles()) {
        // Clears the path, which still holds the last case's file or the previous special one,
        // before the next is made there.
        fs::remove(path);
        special.make(path);
        InputMap m = shipped;
        LogCapture log;
        EXPECT_EQ(applyRebinding(m, path), 0) << special.what;
        expectShipped(m, special.what);
        EXPECT_TRUE(log.contains(LogLevel::Error, path + ": not a regular file")) << special.what;
        // The shipped map's loader takes the same reader.
        InputMap loaded = loadInputMap(path);
        EXPECT_TRUE(loaded.buttons.empty() && loaded.axes.empty()) << special.what;
        // The leading "input map" sets this message apart from the one applyRebinding has already
        // left in the same capture.
        EXPECT_TRUE(log.contains(LogLevel::Error, "input map " + path + ": not a regular file"))
            << special.what;
    }
}

}  // namespace
}  // namespace grit::input
