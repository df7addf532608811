// Scene bundles: the manifest against the members, and mounting into the content library, where
// a bundle adds scenes and files but never replaces the game's, and its scenes validate exactly
// like shipped ones before anything of the bundle is used.
#include "engine/assets/scene_bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/version.h"
#include "tests/support/manual_clock.h"

namespace grit {
namespace {

// Its value tells where a component came from: 0 is the default, 3 comes from kTemplate and 7 from
// sceneJson.
struct Marker : Component {
    int value = 0;
    static void reflect(TypeBuilder<Marker>& t) { t.field("value", &Marker::value); }
};

// One object carrying a Marker. The text in extra lands inside the object list right after it, so
// it has to begin with a comma; the object's name goes in unescaped.
std::string sceneJson(const std::string& object, const std::string& extra = "") {
    return R"({"format": "gritline-scene", "version": 1, "objects": [{"name": ")" + object +
           R"(", "components": [{"type": "Marker", "fields": {"value": 7}}]})" + extra + "]}";
}

const std::string kTemplate =
    R"({"format": "gritline-template", "version": 1, "object": {"name": "Crate",
        "components": [{"type": "Marker", "fields": {"value": 3}}]}})";

// Both lists are pasted in as raw JSON, so a case can pass a string or a list of numbers where
// paths belong. The engine defaults to the running version, so rows about other faults get past
// that check.
std::string manifest(const std::string& scenes, const std::string& assets,
                     const std::string& engine = kEngineVersion) {
    return R"({"format": "gritline-bundle", "version": 1, "engine": ")" + engine +
           R"(", "scenes": )" + scenes + R"(, "assets": )" + assets + "}";
}

// Keeps the members in the order given, which matters because the manifest has to be first. On
// failure the test is marked failed and goes on with an empty string rather than reading an empty
// optional.
std::string pack(std::vector<ArchiveMember> members) {
    std::string error;
    auto bytes = writeArchive(members, error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// Scenes A then B, B placing a template of the bundle.
std::string goodBundle() {
    return pack(
        {{"bundle.json", manifest(R"(["scenes/A.json", "missions/B.json"])",
                                  R"(["templates/bundled/crate.json", "notes.txt"])")},
         {"scenes/A.json", sceneJson("FromA")},
         {"missions/B.json",
          sceneJson("FromB", R"(, {"name": "Box", "template": "templates/bundled/crate.json"})")},
         {"templates/bundled/crate.json", kTemplate},
         {"notes.txt", "binary assets ride along"}});
}

TEST(SceneBundle, ReadsScenesInTheBundlesOrder) {
    std::string error;
    auto bundle = readSceneBundle(goodBundle(), "extra.bundle", error);
    ASSERT_TRUE(bundle) << error;
    // The manifest's order counts, not the alphabet, which would put missions/B.json first.
    EXPECT_EQ(bundle->scenePaths, (std::vector<std::string>{"scenes/A.json", "missions/B.json"}));
    // A scene's name is its file name without folder and extension.
    EXPECT_EQ(bundle->sceneNames(), (std::vector<std::string>{"A", "B"}));
    // Five members went in; the manifest is read but not kept among the files.
    EXPECT_EQ(bundle->files.size(), 4u);
    EXPECT_EQ(bundle->files.at("notes.txt"), "binary assets ride along");
    EXPECT_EQ(bundle->files.count("bundle.json"), 0u);
}

// Each row packs into a valid archive, so the refusal comes from the manifest check and not from
// the container.
TEST(SceneBundle, RefusesAManifestThatDoesNotMatchTheMembersOrThisEngine) {
    const std::string scene = sceneJson("X");
    struct Case {
        const char* name;
        std::vector<ArchiveMember> members;
        const char* error;
    };
    // The two rows with bad paths pack no such file, so a path has to be judged before it is
    // looked up. unknown_key inserts its entry just after the opening brace. manifest_listed is
    // refused as listed twice because the manifest is taken as listed already. The deep row asks
    // only that the error name bundle.json.
    const Case cases[] = {
        {"manifest_not_first",
         {{"scenes/A.json", scene}, {"bundle.json", manifest(R"(["scenes/A.json"])", "[]")}},
         "x.bundle: the first member must be bundle.json"},
        {"no_members", {}, "the first member must be bundle.json"},
        {"not_json", {{"bundle.json", "{\"format\": "}}, "x.bundle: bundle.json: line 1"},
        {"deep", {{"bundle.json", std::string(100, '[') + std::string(100, ']')}}, "bundle.json"},
        {"not_object", {{"bundle.json", "[1]"}}, "bundle.json: expected an object"},
        {"unknown_key",
         {{"bundle.json", manifest("[]", "[]").insert(1, "\"run\": \"rm -rf\", ")}},
         "bundle.json: unknown entry 'run'"},
        {"missing_key",
         {{"bundle.json", R"({"format": "gritline-bundle", "version": 1})"}},
         "bundle.json: no 'engine' entry"},
        {"format",
         {{"bundle.json", R"({"format": "zip", "version": 1, "engine": "1", "scenes": [],
                               "assets": []})"}},
         "bundle.json: format: expected \"gritline-bundle\""},
        {"version",
         {{"bundle.json", R"({"format": "gritline-bundle", "version": 2, "engine": "1",
                               "scenes": [], "assets": []})"}},
         "bundle.json: version: this game reads version 1, not the number 2"},
        {"engine",
         {{"bundle.json", manifest("[]", "[]", "99.0.0")}},
         "bundle.json: engine: made for engine 99.0.0, this game runs engine"},
        {"scenes_not_list",
         {{"bundle.json", manifest("\"scenes/A.json\"", "[]")}},
         "bundle.json: scenes: expected a list of paths"},
        {"scene_not_text",
         {{"bundle.json", manifest("[3]", "[]")}},
         "bundle.json: scenes[0]: expected a path"},
        {"scene_path_escapes",
         {{"bundle.json", manifest(R"(["../scenes/A.json"])", "[]")}},
         "bundle.json: scenes[0]: a '..' in the path"},
        {"asset_path_absolute",
         {{"bundle.json", manifest("[]", R"(["/etc/passwd"])")}},
         "bundle.json: assets[0]: an absolute path"},
        {"scene_not_json",
         {{"bundle.json", manifest(R"(["scenes/A.txt"])", "[]")}, {"scenes/A.txt", scene}},
         "scenes[0]: 'scenes/A.txt' is not a .json scene file"},
        {"scene_name",
         {{"bundle.json", manifest(R"(["scenes/A b.json"])", "[]")}, {"scenes/A b.json", scene}},
         "scenes[0]: 'A b' is not a scene name"},
        {"same_name",
         {{"bundle.json", manifest(R"(["scenes/A.json", "more/A.json"])", "[]")},
          {"scenes/A.json", scene},
          {"more/A.json", scene}},
         "scenes[1]: a second scene named 'A'"},
        {"listed_missing",
         {{"bundle.json", manifest(R"(["scenes/A.json"])", "[]")}},
         "bundle.json: 'scenes/A.json' is not in the bundle"},
        {"listed_twice",
         {{"bundle.json", manifest(R"(["scenes/A.json"])", R"(["scenes/A.json"])")},
          {"scenes/A.json", scene}},
         "bundle.json: 'scenes/A.json' is listed twice"},
        {"manifest_listed",
         {{"bundle.json", manifest("[]", R"(["bundle.json"])")}},
         "'bundle.json' is listed twice"},
        {"unlisted",
         {{"bundle.json", manifest(R"(["scenes/A.json"])", "[]")},
          {"scenes/A.json", scene},
          {"sneaky.json", "{}"}},
         "x.bundle: member 'sneaky.json' is not listed in bundle.json"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readSceneBundle(pack(c.members), "x.bundle", error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
    // Empty lists are valid; what is refused above is a wrong type or a missing entry.
    std::string error;
    EXPECT_TRUE(readSceneBundle(pack({{"bundle.json", manifest("[]", "[]")}}), "x", error))
        << "a bundle with no scenes is a bundle: " << error;
}

// A content folder on disk with one scene and one template of the game, against which bundles are
// mounted. The type is registered and both files are written before the library is installed, so
// each test starts from a complete game.
struct MountTest : ::testing::Test {
    MountTest() {
        engine.types().add<Marker>("Marker");
        std::filesystem::create_directories(root / "scenes");
        // The stream is a temporary, closed and flushed at the end of the statement, before the
        // library can read the file.
        std::ofstream(root / "scenes" / "Shipped.json") << sceneJson("Shipped");
        std::filesystem::create_directories(root / "templates");
        std::ofstream(root / "templates" / "shipped.json") << kTemplate;
        lib = &installContent(engine, {.root = root.string()});
    }
    // Runs before the engine member is destroyed, as members go after the destructor's body.
    ~MountTest() override { std::filesystem::remove_all(root); }

    // Parses a bundle that has to be well formed, so a refusal in a test below comes from
    // mountBundle. The mount is given a shared pointer to a const bundle; null is returned once a
    // failure has been recorded.
    std::shared_ptr<const SceneBundle> read(const std::string& bytes) {
        std::string error;
        auto b = readSceneBundle(bytes, "extra.bundle", error);
        EXPECT_TRUE(b) << error;
        return b ? std::make_shared<const SceneBundle>(std::move(*b)) : nullptr;
    }

    // The process id keeps test processes that run side by side out of each other's folder.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("gritline-bundle-mount-" + std::to_string(::getpid()));
    Engine engine;
    ContentLibrary* lib = nullptr;
};

TEST_F(MountTest, AMountedBundlesScenesLoadByNameWithTheirOwnAndTheGamesTemplates) {
    // This bundle brings no template and places one of the game's, while goodBundle places its
    // own.
    const std::string withShipped =
        pack({{"bundle.json", manifest(R"(["scenes/C.json"])", "[]")},
              {"scenes/C.json",
               sceneJson("FromC", R"(, {"name": "Old", "template": "templates/shipped.json"})")}});
    std::string error;
    ASSERT_TRUE(lib->mountBundle(read(goodBundle()), error)) << error;
    ASSERT_TRUE(lib->mountBundle(read(withShipped), error)) << error;
    EXPECT_TRUE(lib->hasScene("A"));
    EXPECT_TRUE(lib->hasScene("B"));
    EXPECT_EQ(lib->bundles().size(), 2u);
    EXPECT_EQ(lib->readText("notes.txt"), "binary assets ride along");

    ASSERT_TRUE(engine.loadNow("B"));
    EXPECT_EQ(engine.activeSceneName(), "B");
    ASSERT_TRUE(engine.findByName("Box"));
    // 3 is the template's value; the scene sets none on Box.
    EXPECT_EQ(engine.findByName("Box")->getComponent<Marker>()->value, 3);
    ASSERT_TRUE(engine.loadNow("C"));
    EXPECT_TRUE(engine.findByName("Old"));
    // Mounting two bundles leaves the game's own scene loadable.
    ASSERT_TRUE(engine.loadNow("Shipped"));
}

TEST_F(MountTest, RefusesABundleThatWouldReplaceTheGamesContentOrDoesNotValidate) {
    struct Case {
        const char* name;
        std::string bundle;
        const char* error;
    };
    // The first row's Shipped lies in another folder than the game's, so the clash is found by
    // scene name, not by path. Its second scene New is faultless, as is templates/t.json further
    // down, to show that a refusal drops the good parts too.
    const Case cases[] = {
        {"shipped_scene_name",
         pack({{"bundle.json", manifest(R"(["missions/Shipped.json", "scenes/New.json"])", "[]")},
               {"missions/Shipped.json", sceneJson("Fake")},
               {"scenes/New.json", sceneJson("New")}}),
         "extra.bundle: the scene 'Shipped' would replace a scene of the game"},
        {"shipped_file",
         pack({{"bundle.json", manifest(R"(["scenes/New.json"])", R"(["templates/shipped.json"])")},
               {"scenes/New.json", sceneJson("New")},
               {"templates/shipped.json", kTemplate}}),
         "extra.bundle: 'templates/shipped.json' would replace a file of the game"},
        {"unregistered_type",
         pack({{"bundle.json", manifest(R"(["scenes/New.json"])", R"(["templates/t.json"])")},
               {"scenes/New.json",
                R"({"format": "gritline-scene", "version": 1, "objects": [{"name": "Root",
                    "children": [{"name": "Payload", "components": [{"type": "ShellCommand"}]}]}]})"},
               {"templates/t.json", kTemplate}}),
         "extra.bundle: scenes/New.json: Root/Payload: unknown component type 'ShellCommand'"},
        {"bad_field",
         pack({{"bundle.json", manifest(R"(["scenes/New.json"])", "[]")},
               {"scenes/New.json",
                R"({"format": "gritline-scene", "version": 1, "objects": [{"name": "Root",
                    "components": [{"type": "Marker", "fields": {"value": "lots"}}]}]})"}}),
         "extra.bundle: scenes/New.json: Root: Marker.value"},
        {"missing_template",
         pack({{"bundle.json", manifest(R"(["scenes/New.json"])", "[]")},
               {"scenes/New.json",
                sceneJson("Root", R"(, {"name": "T", "template": "templates/none.json"})")}}),
         "templates/none.json"},
    };
    // All rows share one library, so anything a refused bundle left mounted would also show in the
    // rows after it.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(lib->mountBundle(read(c.bundle), error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // Nothing of a refused bundle is left behind.
        EXPECT_FALSE(lib->hasScene("New")) << c.name;
        EXPECT_FALSE(lib->readText("templates/t.json")) << c.name;
        EXPECT_TRUE(lib->bundles().empty()) << c.name;
    }
    std::string error;
    // After all those refusals a good bundle still mounts.
    ASSERT_TRUE(lib->mountBundle(read(goodBundle()), error)) << error;
    // Scenes of a mounted bundle count as taken, so the second mount clashes on A with the first
    // and leaves that one in place.
    EXPECT_FALSE(lib->mountBundle(read(goodBundle()), error)) << "the same bundle twice";
    EXPECT_NE(error.find("the scene 'A' would replace a scene of the game"), std::string::npos)
        << error;
    EXPECT_EQ(lib->bundles().size(), 1u);
}

}  // namespace
}  // namespace grit
