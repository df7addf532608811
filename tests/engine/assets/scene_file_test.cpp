/*
 * Loads JSON scenes and templates through the content library and checks the objects, references
 * and hook calls that result, or the error a bad file gives. The fixture registers two component
 * types; each test built on it hands in files as text, then loads a scene by name or instantiates
 * a template. Mover's hooks append to the shared list gOrder, which shows the order of calls. Two
 * failure tests load a good scene first and check that it stays after each bad one. The last test
 * reads real files from temporary folders instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "tests/support/hostile_files.h"
#include "tests/support/manual_clock.h"

using namespace grit;

namespace {

// Global because the loader creates the components and the test cannot hand them a list. The
// fixture empties it, so nothing from an earlier test remains.
std::vector<std::string> gOrder;

struct Mover : Component {
    float speed = 2.5f;
    int hits = 0;
    std::string label = "none";
    Vec3 offset;
    Ref<SceneObject> target;
    std::vector<int> steps;
    // Records the target's name at the moment of the call, which shows whether references were
    // already bound.
    void onCreated() override {
        gOrder.push_back(object().name() + ":created(target=" + (target ? target->name() : "-") + ")");
    }
    void onEnabled() override { gOrder.push_back(object().name() + ":enabled"); }
    void onFirstFrame() override { gOrder.push_back(object().name() + ":first"); }
    void onDestroyed() override { gOrder.push_back(object().name() + ":destroyed"); }
    // These names are the keys a file may use under "fields"; another one is refused as unknown.
    static void reflect(TypeBuilder<Mover>& t) {
        t.field("speed", &Mover::speed)
            .field("hits", &Mover::hits)
            .field("label", &Mover::label)
            .field("offset", &Mover::offset)
            .field("target", &Mover::target)
            .field("steps", &Mover::steps);
    }
};

// Refers to a component rather than an object: the file names an object and the field gets the
// Mover on it.
struct Follower : Component {
    Ref<Mover> leader;
    static void reflect(TypeBuilder<Follower>& t) { t.field("leader", &Follower::leader); }
};

struct SceneFileTest : ::testing::Test {
    SceneFileTest() {
        engine.types().add<Mover>("Mover");
        engine.types().add<Follower>("Follower");
        // The root does not exist, so what a test loads can come only from the text it adds.
        lib = &installContent(engine, {.root = "/nonexistent-content"});
        gOrder.clear();
    }
    Engine engine;
    ContentLibrary* lib = nullptr;
};

// Enemy points at Player in two forms, by id with a leading # and by a path of names. Gun is
// inactive to test the lookup by name.
const char* kScene = R"({
  "format": "gritline-scene", "version": 1,
  "objects": [
    {"name": "Player", "id": "player", "tag": "Player", "layer": 8, "position": [1, 2, 3],
     "components": [{"type": "Mover", "fields": {"speed": 4, "steps": [1, 2, 3]}}]},
    {"name": "Enemy", "rotation": [0, 90, 0],
     "components": [{"type": "Mover", "fields": {"target": {"ref": "#player"}, "label": "e"}},
                    {"type": "Follower", "fields": {"leader": {"ref": "Player"}}}],
     "children": [{"name": "Gun", "active": false}]}
  ]
})";

TEST_F(SceneFileTest, LoadsObjectsFieldsAndReferencesBeforeAnyHookRuns) {
    lib->addSceneText("Test", kScene);
    ASSERT_TRUE(engine.loadNow("Test"));
    SceneObject* player = engine.findByName("Player");
    SceneObject* enemy = engine.findByName("Enemy");
    ASSERT_TRUE(player && enemy);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->layer(), 8);
    EXPECT_TRUE(samePoint(player->position(), {1, 2, 3}));
    // A turn of 90 degrees about the y axis points forward along +x. The value comes from
    // floating-point maths, hence the tolerance.
    EXPECT_NEAR(enemy->forward().x, 1.0f, 1e-5f);
    auto* pm = player->getComponent<Mover>();
    EXPECT_EQ(pm->speed, 4.0f);
    EXPECT_EQ(pm->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pm->label, "none") << "unset fields keep their defaults";
    auto* em = enemy->getComponent<Mover>();
    EXPECT_EQ(em->target.get(), player);
    EXPECT_EQ(enemy->getComponent<Follower>()->leader.get(), pm);
    EXPECT_FALSE(engine.findByName("Gun"));
    EXPECT_TRUE(engine.findByName("Gun", true));
    // Created and enabled run object by object in file order, and the first-frame hooks follow
    // once both objects are through. No step is made here, so loadNow itself gets as far as those.
    // Enemy's created hook already sees its target, so references are bound earlier.
    std::vector<std::string> expected = {"Player:created(target=-)", "Player:enabled",
                                         "Enemy:created(target=Player)", "Enemy:enabled",
                                         "Player:first", "Enemy:first"};
    EXPECT_EQ(gOrder, expected);
}

// The objects text is the raw JSON of the scene's object list, and expected is a part of the
// error, so the wording around it may change.
struct BadCase {
    const char* what;
    const char* objects;
    const char* expected;
};

TEST_F(SceneFileTest, ValidationNamesFileAndObjectPathAndKeepsTheCurrentScene) {
    lib->addSceneText("Good", kScene);
    ASSERT_TRUE(engine.loadNow("Good"));
    // Each list is valid JSON with one fault. In the dangling path row A exists but has no child
    // Nope, and layer 40 lies above the top of 31.
    const BadCase cases[] = {
        {"unknown type", R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}])",
         "scenes/Bad.json: A/B: unknown component type 'Nope'"},
        {"unknown field", R"([{"name": "A", "components": [{"type": "Mover", "fields": {"sped": 1}}]}])",
         "A: Mover: unknown field 'sped'"},
        {"wrong value type", R"([{"name": "A", "components": [{"type": "Mover", "fields": {"speed": "fast"}}]}])",
         "A: Mover.speed: expected number, got string"},
        {"wrong list element", R"([{"name": "A", "components": [{"type": "Mover", "fields": {"steps": [1, "x"]}}]}])",
         "Mover.steps: [1]: expected int"},
        {"dangling id", R"([{"name": "A", "components": [{"type": "Mover", "fields": {"target": {"ref": "#ghost"}}}]}])",
         "A: Mover.target: dangling reference: no object with id 'ghost'"},
        {"dangling path", R"([{"name": "A", "components": [{"type": "Mover", "fields": {"target": {"ref": "A/Nope"}}}]}])",
         "no object at path 'A/Nope'"},
        {"duplicate id", R"([{"name": "A", "id": "x"}, {"name": "B", "id": "x"}])", "B: duplicate id 'x'"},
        {"missing name", R"([{"tag": "x"}])", "every object needs a non-empty \"name\""},
        {"bad layer", R"([{"name": "A", "layer": 40}])", "A: layer must be 0..31"},
        {"unknown key", R"([{"name": "A", "colour": 1}])", "unknown object key 'colour'"},
        {"missing template", R"([{"template": "templates/none.json"}])", "template 'templates/none.json' not found"},
    };
    for (const auto& c : cases) {
        std::string text = std::string(R"({"format": "gritline-scene", "version": 1, "objects": )") +
                           c.objects + "}";
        // Adding under the same name has to replace the earlier text, or a row would get the error
        // of the row before.
        lib->addSceneText("Bad", text);
        // A new capture for each row, so the count of one below covers this load alone.
        LogCapture log;
        EXPECT_FALSE(engine.loadNow("Bad")) << c.what;
        ASSERT_EQ(log.entries().size(), 1u) << c.what;
        EXPECT_NE(log.entries()[0].text.find(c.expected), std::string::npos)
            << c.what << ": " << log.entries()[0].text;
        EXPECT_EQ(engine.activeSceneName(), "Good");
        EXPECT_TRUE(engine.findByName("Player")) << "the running scene is left intact";
    }
}

TEST_F(SceneFileTest, MalformedJsonAndMissingSceneFailCleanly) {
    LogCapture log;
    lib->addSceneText("Broken", R"({"format": "gritline-scene", "objects": [)");
    EXPECT_FALSE(engine.loadNow("Broken"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "not valid JSON"));
    // 1e999999 is beyond the range of a double.
    lib->addSceneText("Huge", R"({"format": "gritline-scene", "version": 1, "objects": [{"name": "A", "layer": 1e999999}]})");
    EXPECT_FALSE(engine.loadNow("Huge")) << "an out-of-range number is a parse error, not a crash";
    EXPECT_FALSE(engine.loadNow("NoSuchScene"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "no scene named 'NoSuchScene'"));
    // A name with folder parts in it has to fail as well.
    EXPECT_FALSE(engine.loadNow("../../etc/passwd"));
}

TEST_F(SceneFileTest, TemplatesWithOverridesAndScopedIds) {
    // The id "eyes" would be a duplicate in a scene with two instances if ids were not scoped to
    // the instance. The path Eyes starts at the template's own root.
    lib->addText("templates/enemy.json", R"({
      "format": "gritline-template", "version": 1,
      "object": {"name": "Enemy", "tag": "Enemy",
        "components": [{"type": "Mover", "fields": {"speed": 1, "target": {"ref": "Eyes"}}}],
        "children": [{"name": "Eyes", "id": "eyes"}, {"name": "Gun"}]}})");
    // An id given on the instance, such as e1, belongs to the scene, and Watcher finds it. In E2
    // the child entry Gun matches the template's child by name and changes it, while Extra matches
    // none and is added.
    lib->addSceneText("T", R"({"format": "gritline-scene", "version": 1, "objects": [
      {"name": "Player", "id": "player"},
      {"template": "templates/enemy.json", "name": "E1", "id": "e1", "position": [5, 0, 0]},
      {"template": "templates/enemy.json", "name": "E2",
       "components": [{"type": "Mover", "fields": {"speed": 9, "label": "boss"}}],
       "children": [{"name": "Gun", "active": false}, {"name": "Extra"}]},
      {"name": "Watcher", "components": [{"type": "Mover", "fields": {"target": {"ref": "#e1"}}}]}
    ]})");
    ASSERT_TRUE(engine.loadNow("T"));
    SceneObject* e1 = engine.findByName("E1");
    SceneObject* e2 = engine.findByName("E2");
    ASSERT_TRUE(e1 && e2);
    EXPECT_EQ(e1->tag(), "Enemy");
    EXPECT_EQ(e1->getComponent<Mover>()->speed, 1.0f);
    EXPECT_EQ(e1->getComponent<Mover>()->target.get(), e1->findChild("Eyes"))
        << "a path inside a template is relative to the instance";
    EXPECT_EQ(e2->getComponent<Mover>()->speed, 9.0f);
    EXPECT_EQ(e2->getComponent<Mover>()->label, "boss");
    // Each instance is bound to its own Eyes, not to the first one's.
    EXPECT_EQ(e2->getComponent<Mover>()->target.get(), e2->findChild("Eyes"));
    EXPECT_FALSE(e2->findChild("Gun")->activeSelf());
    EXPECT_TRUE(e2->findChild("Extra"));
    EXPECT_EQ(e2->components().size(), 1u) << "an override merges into the template's component";
    EXPECT_EQ(engine.findByName("Watcher")->getComponent<Mover>()->target.get(), e1);
}

// Three layers each set a different field of the one Mover: the base gives speed 3, the armed
// template the label, the scene 2 hits. A layer that replaced the component instead of merging
// would lose the values below it.
TEST_F(SceneFileTest, TemplateWhoseRootIsAnotherTemplateKeepsBothLayers) {
    lib->addText("templates/base.json", R"({"format": "gritline-template", "version": 1,
      "object": {"name": "Base", "tag": "Enemy", "components": [{"type": "Mover", "fields": {"speed": 3}}],
                 "children": [{"name": "Eyes"}]}})");
    lib->addText("templates/armed.json", R"({"format": "gritline-template", "version": 1,
      "object": {"template": "templates/base.json", "name": "Armed",
                 "components": [{"type": "Mover", "fields": {"label": "armed"}}],
                 "children": [{"name": "Gun"}]}})");
    lib->addSceneText("N", R"({"format": "gritline-scene", "version": 1, "objects": [
      {"template": "templates/armed.json", "name": "Boss", "components": [{"type": "Mover", "fields": {"hits": 2}}]}]})");
    ASSERT_TRUE(engine.loadNow("N"));
    SceneObject* boss = engine.findByName("Boss");
    ASSERT_TRUE(boss);
    auto* m = boss->getComponent<Mover>();
    ASSERT_TRUE(m) << "the inner template's components survive";
    EXPECT_EQ(m->speed, 3.0f);
    EXPECT_EQ(m->label, "armed");
    EXPECT_EQ(m->hits, 2);
    EXPECT_EQ(boss->tag(), "Enemy");
    EXPECT_TRUE(boss->findChild("Eyes") && boss->findChild("Gun"));
    EXPECT_EQ(boss->components().size(), 1u);
    ASSERT_TRUE(lib->instantiate("templates/armed.json"));
    EXPECT_TRUE(engine.findByName("Armed")->getComponent<Mover>());
}

TEST_F(SceneFileTest, TemplateCycleIsAnError) {
    // The first template places the second as a child and the second places the first, so without
    // a check the expansion would never end.
    lib->addText("templates/a.json",
                      R"({"format": "gritline-template", "version": 1, "object": {"name": "A", "children": [{"template": "templates/b.json"}]}})");
    lib->addText("templates/b.json",
                      R"({"format": "gritline-template", "version": 1, "object": {"name": "B", "children": [{"template": "templates/a.json"}]}})");
    lib->addSceneText("C", R"({"format": "gritline-scene", "version": 1, "objects": [{"template": "templates/a.json"}]})");
    LogCapture log;
    EXPECT_FALSE(engine.loadNow("C"));
    EXPECT_TRUE(log.contains("template cycle"));
}

TEST_F(SceneFileTest, RuntimeTemplateInstanceIsPlacedBeforeItWakes) {
    lib->addText("templates/bullet.json",
                      R"({"format": "gritline-template", "version": 1, "object": {"name": "Bullet", "components": [{"type": "Mover"}]}})");
    SceneObject* b = lib->instantiate("templates/bullet.json", {0, 1, 2}, Quat::identity());
    ASSERT_TRUE(b);
    EXPECT_TRUE(samePoint(b->position(), {0, 1, 2}));
    // The fixture emptied the list and no scene was loaded, so the first entry is the bullet's.
    EXPECT_EQ(gOrder.front(), "Bullet:created(target=-)");
    LogCapture log;
    EXPECT_FALSE(lib->instantiate("templates/missing.json"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "templates/missing.json"));
}

// Asks for two scenes in the same frame. The second call still counts because a request only notes
// the scene and the change comes later.
struct Loader : Component {
    void onFrame() override {
        engine().requestLoad("A");
        engine().requestLoad("B");
    }
};

TEST_F(SceneFileTest, LastLoadRequestOfAFrameWinsAndKeptObjectsSurvive) {
    lib->addSceneText("A", R"({"format": "gritline-scene", "version": 1, "objects": [{"name": "InA"}]})");
    lib->addSceneText("B", R"({"format": "gritline-scene", "version": 1, "objects": [{"name": "InB"}]})");
    lib->addSceneText("Start", R"({"format": "gritline-scene", "version": 1, "objects": [
      {"name": "Keeper", "keepAcrossLoads": true, "components": [{"type": "Mover"}]},
      {"name": "Old", "components": [{"type": "Mover"}]}]})");
    ASSERT_TRUE(engine.loadNow("Start"));
    engine.findByName("Old")->addComponent<Loader>();
    // Drops the hooks of the start scene, leaving only what the change of scene causes.
    gOrder.clear();
    engine.step(test::kDt);  // Loader's first frame: requests A then B
    engine.step(test::kDt);
    EXPECT_EQ(engine.activeSceneName(), "B");
    EXPECT_TRUE(engine.findByName("InB"));
    EXPECT_FALSE(engine.findByName("InA"));
    EXPECT_FALSE(engine.findByName("Old"));
    EXPECT_TRUE(engine.findByName("Keeper"));
    // Keeper has a Mover too, so its missing entry shows it was neither destroyed nor enabled
    // again.
    EXPECT_EQ(gOrder, (std::vector<std::string>{"Old:destroyed"}));
}

// Files made to crash, hang or exhaust the loader: each is one load error naming the file, and
// the running scene stays.
TEST_F(SceneFileTest, HostileFilesAreOneClearErrorAndTheSceneStays) {
    // The version is pasted in as raw JSON, which lets a row pass a text or a fraction.
    auto scene = [](const std::string& objects, const std::string& version = "1") {
        return R"({"format": "gritline-scene", "version": )" + version + R"(, "objects": )" +
               objects + "}";
    };
    auto templ = [](const std::string& object,
                    const std::string& head = R"("format": "gritline-template", "version": 1)") {
        return "{" + head + R"(, "object": )" + object + "}";
    };
    // About 100 KB of scene text, as each entry is some 35 bytes. The template it places has a
    // name of 1 MiB, so all 3000 instances would come to about 3 GB; the limit of 64 MB is reached
    // after some sixty.
    std::string instances = "[";
    for (int i = 0; i < 3000; ++i)
        instances += std::string(i ? "," : "") + R"({"template": "templates/big.json"})";
    instances += "]";
    std::string components = "[";
    for (int i = 0; i < 5000; ++i)
        components += std::string(i ? "," : "") + R"({"type": "Mover"})";
    components += "]";
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::pair<std::string, std::string>> templates;
        const char* expected;
    };
    // The million brackets are balanced, so depth is the only fault of that row. In the last three
    // the instance brings components or children of its own, which makes the merge read the
    // template's malformed part.
    const Case cases[] = {
        {"instance id not a string",
         scene(R"([{"template": "templates/t.json", "id": 5}])"),
         {{"templates/t.json", templ(R"({"name": "T"})")}},
         "\"id\" must be a string"},
        {"template format not a string",
         scene(R"([{"template": "templates/t.json"}])"),
         {{"templates/t.json", templ(R"({"name": "T"})", R"("format": 1, "version": 1)")}},
         "'templates/t.json' is not a template file: missing \"format\": \"gritline-template\""},
        {"template of a newer version",
         scene(R"([{"template": "templates/t.json"}])"),
         {{"templates/t.json",
           templ(R"({"name": "T"})", R"("format": "gritline-template", "version": 99)")}},
         "unsupported version 99 (this build reads version 1)"},
        {"template version as text",
         scene(R"([{"template": "templates/t.json"}])"),
         {{"templates/t.json",
           templ(R"({"name": "T"})", R"("format": "gritline-template", "version": "1")")}},
         "unsupported version a string \"1\""},
        {"scene version as text",
         scene(R"([{"name": "A"}])", R"("1")"),
         {},
         "scenes/Bad.json: unsupported version a string"},
        {"scene version as a fraction",
         scene(R"([{"name": "A"}])", "1.5"),
         {},
         "unsupported version 1.5"},
        {"deep array in a field",
         scene(R"([{"name": "A", "components": [{"type": "Mover", "fields": {"steps": )" +
               std::string(1000000, '[') + std::string(1000000, ']') + "}}]}]"),
         {},
         "scenes/Bad.json: not valid JSON: nested deeper than 256 levels"},
        {"a large template instanced many times",
         scene(instances),
         {{"templates/big.json", templ(R"({"name": ")" + std::string(1 << 20, 'n') + R"("})")}},
         "template instances expand to more than 64 MB"},
        {"thousands of components on one object",
         scene(R"([{"name": "A", "components": )" + components + "}]"),
         {},
         "A: more than 1024 components on one object"},
        {"template components not a list",
         scene(R"([{"template": "templates/t.json", "components": [{"type": "Mover"}]}])"),
         {{"templates/t.json", templ(R"({"name": "T", "components": 3})")}},
         "the template's \"components\" must be a list"},
        {"template component not an object",
         scene(
             R"([{"template": "templates/t.json", "components": [{"type": "Mover", "fields": {"hits": 1}}]}])"),
         {{"templates/t.json", templ(R"({"name": "T", "components": [7]})")}},
         "a component needs a \"type\" name"},
        {"template child not an object",
         scene(R"([{"template": "templates/t.json", "children": [{"name": "C"}]}])"),
         {{"templates/t.json", templ(R"({"name": "T", "children": [7]})")}},
         "an object entry must be a JSON object"},
    };
    lib->addSceneText("Good", kScene);
    ASSERT_TRUE(engine.loadNow("Good"));
    for (const Case& c : cases) {
        for (const auto& [path, text] : c.templates)
            lib->addText(path, text);
        lib->addSceneText("Bad", c.scene);
        LogCapture log;
        EXPECT_FALSE(engine.loadNow("Bad")) << c.what;
        ASSERT_EQ(log.entries().size(), 1u) << c.what;
        // Only the first 300 bytes are shown, so an error quoting a huge input would not flood the
        // output.
        EXPECT_NE(log.entries()[0].text.find(c.expected), std::string::npos)
            << c.what << ": " << log.entries()[0].text.substr(0, 300);
        // The error may not repeat the hostile text, such as the name of a million letters or the
        // brackets.
        EXPECT_LT(log.entries()[0].text.size(), 500u) << c.what;
        EXPECT_EQ(engine.activeSceneName(), "Good");
        EXPECT_TRUE(engine.findByName("Player")) << c.what;
    }
}

// Templates and scenes read from the folder follow the content-path rule: a link out of the
// folder or a device inside it is refused like a missing file.
TEST(SceneFileContent, TemplatesAndScenesStayInsideTheContentFolder) {
    // The sample is a valid template, so nothing in its content gives cause for a refusal.
    test::TempDir samples;
    ASSERT_TRUE(files::writeTextAtomic(
        samples.file("t.json"),
        R"({"format": "gritline-template", "version": 1, "object": {"name": "T"}})"));
    test::HostileContent content(samples.file("t.json"), ".json");
    Engine engine;
    ContentLibrary& lib = installContent(engine, {.root = content.root()});
    // The good paths go first to show that the folder works at all; without them the refusals
    // below would prove little.
    for (const std::string& path : content.good()) {
        std::string error;
        EXPECT_TRUE(lib.templateDesc(path, error)) << path << ": " << error;
    }
    for (const auto& [path, what] : content.hostile()) {
        std::string error;
        EXPECT_FALSE(lib.templateDesc(path, error)) << what;
        EXPECT_NE(error.find(path), std::string::npos) << what << ": " << error;
    }
    std::filesystem::create_directories(content.root() + "/scenes");
    // The link lies where the library looks for a scene named Out, but leads to a folder beside
    // the root.
    test::makeLink(content.root() + "/../outside/secret.json", content.root() + "/scenes/Out.json");
    std::string error;
    // hasScene answers no although the link is there, and prepareScene gives the reason.
    EXPECT_FALSE(lib.hasScene("Out"));
    EXPECT_FALSE(lib.prepareScene("Out", error));
    EXPECT_NE(error.find("leads outside the content folder"), std::string::npos) << error;
}

}  // namespace
