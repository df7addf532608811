/*
 * Feeds the clip and controller loaders broken input and checks that the error text says where the
 * fault lies. Controllers load through the fixture's library, which finds the files each test
 * adds; clips go straight to parseClip. Other tests cover a round trip through JSON, the paths the
 * content reader accepts, an animator whose controller is missing, and random damage to shipped
 * files. A loader's result and its error string belong together: a null result has to come with
 * text.
 */
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "tests/engine/anim/anim_fixture.h"
#include "tests/support/hostile_files.h"

using namespace grit;
using grit::test::AnimFixture;
using nlohmann::json;

namespace {

// A small valid controller for the fault cases to break: Idle goes to Run on the trigger 'go'.
// Nothing uses 'speed' until a case points the condition at it. The edits reach in by index (Idle
// is states[0], Run is states[1]), so reordering entries here changes what they break.
json baseController() {
    return {{"format", "gritline-controller"},
            {"parameters",
             {{{"name", "speed"}, {"type", "float"}}, {{"name", "go"}, {"type", "trigger"}}}},
            {"layers",
             {{{"name", "Base"},
               {"states",
                {{{"name", "Idle"},
                  {"clip", "anim/a.clip.json"},
                  {"transitions", {{{"to", "Run"}, {"conditions", {{{"parameter", "go"}}}}}}}},
                 {{"name", "Run"}, {"clip", "anim/a.clip.json"}}}}}}}};
}

// One fault: edit changes a fresh copy of baseController, and expected is matched as a substring,
// so it may leave out the start or end of the message.
struct ControllerCase {
    const char* label;
    std::function<void(json&)> edit;
    const char* expected;  // part of the error
};

TEST(AnimAssets, ControllerFaultsNameTheAssetAndTheEntry) {
    const ControllerCase cases[] = {
        {"missing clip",
         [](json& j) { j["layers"][0]["states"][1]["clip"] = "anim/none.clip.json"; },
         "ctl.json: layers[0] (Base).states[1] (Run): clip 'anim/none.clip.json' failed"},
        {"missing parameter",
         [](json& j) {
             j["layers"][0]["states"][0]["transitions"][0]["conditions"][0]["parameter"] = "jump";
         },
         "states[0] (Idle).transitions[0].conditions[0]: no parameter 'jump'"},
        {"missing state",
         [](json& j) { j["layers"][0]["states"][0]["transitions"][0]["to"] = "Fly"; },
         "states[0] (Idle).transitions[0]: no state 'Fly' in layer 'Base'"},
        {"float tested as bool",
         [](json& j) {
             // The condition carries no 'op', which is enough for a trigger but leaves a float
             // with nothing to be compared by.
             j["layers"][0]["states"][0]["transitions"][0]["conditions"][0]["parameter"] = "speed";
         },
         "needs an 'op' for float 'speed'"},
        {"bool compared as a number",
         [](json& j) {
             // The parameter is declared first so that the lookup by name succeeds and the
             // operator is the only thing wrong.
             j["parameters"].push_back({{"name", "armed"}, {"type", "bool"}});
             j["layers"][0]["states"][0]["transitions"][0]["conditions"][0] = {
                 {"parameter", "armed"}, {"op", "greater"}, {"value", 1}};
         },
         "'greater' does not apply to bool 'armed'"},
        {"transition that would always fire",
         [](json& j) { j["layers"][0]["states"][0]["transitions"][0].erase("conditions"); },
         "needs conditions or an exit time"},
        {"unknown mask bone", [](json& j) { j["layers"][0]["mask"] = {"Tail"}; },
         "layers[0] (Base).mask: unknown humanoid bone"},
        {"duplicate state", [](json& j) { j["layers"][0]["states"][1]["name"] = "Idle"; },
         "state 'Idle' declared twice"},
        {"unknown entry", [](json& j) { j["layers"][0]["states"][0]["loops"] = 3; },
         "unknown entry 'loops'"},
        {"blend on a bool",
         [](json& j) {
             j["parameters"].push_back({{"name", "armed"}, {"type", "bool"}});
             // Run gives up its clip for the blend, and the blend's one child uses a clip that
             // exists, so only the bool parameter is at fault.
             j["layers"][0]["states"][1].erase("clip");
             j["layers"][0]["states"][1]["blend1d"] = {
                 {"parameter", "armed"},
                 {"children", {{{"clip", "anim/a.clip.json"}, {"threshold", 0}}}}};
         },
         "blend parameter 'armed' must be float or int"},
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps one case's files away from the next. The shared clip must
        // be added as well, or the load could fail on it instead of on the fault under test.
        AnimFixture f;
        f.addFile("anim/a.clip.json", AnimFixture::swingClip("Spine", 10));
        json j = baseController();
        c.edit(j);
        f.addFile("ctl.json", j);
        std::string error;
        auto ctl = f.system->library().controller("ctl.json", error);
        EXPECT_FALSE(ctl) << c.label;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.label << ": " << error;
    }
}

TEST(AnimAssets, ClipFaultsNameTheAssetAndTheEntry) {
    struct Case {
        const char* label;
        json clip;
        const char* expected;
    };
    // Each clip breaks one rule, for example a key at 2 in a clip of length 1, one euler triple
    // for two times, or an event at 1.5 although event times are fractions of the clip.
    const Case cases[] = {
        {"unknown bone", AnimFixture::swingClip("Tail", 10),
         "c.json: bones.Tail: unknown humanoid bone"},
        {"times out of order",
         {{"format", "gritline-clip"},
          {"length", 1},
          {"bones", {{"Spine", {{"times", {0.5, 0.2}}, {"euler", {{0, 0, 0}, {1, 0, 0}}}}}}}},
         "bones.Spine: times must increase"},
        {"key past the end",
         {{"format", "gritline-clip"},
          {"length", 1},
          {"bones", {{"Spine", {{"times", {0, 2}}, {"euler", {{0, 0, 0}, {1, 0, 0}}}}}}}},
         "lies outside the clip"},
        {"value count",
         {{"format", "gritline-clip"},
          {"length", 1},
          {"bones", {{"Spine", {{"times", {0, 1}}, {"euler", {{0, 0, 0}}}}}}}},
         "'euler' needs one [x, y, z] per time"},
        {"event time",
         {{"format", "gritline-clip"},
          {"length", 1},
          {"events", {{{"time", 1.5}, {"function", "step"}}}}},
         "events[0] (step): 'time' must be a normalised time"},
        {"zero length", {{"format", "gritline-clip"}, {"length", 0}}, "length"},
        {"absurd root travel",
         {{"format", "gritline-clip"},
          {"length", 1},
          {"root", {{"times", {0, 1}}, {"positions", {{0, 0, 0}, {0, 0, 1e9}}}}}},
         "root: positions[1] must be [x, y, z] within 1e5"},
        {"name of the wrong kind",
         {{"format", "gritline-clip"}, {"length", 1}, {"name", 5}},
         "name: must be text"},
        {"wrong format", {{"format", "scene"}, {"length", 1}}, "format"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseClip(c.clip, "c.json", error)) << c.label;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.label << ": " << error;
    }
}

TEST(AnimAssets, ClipSurvivesTheRoundTripThroughJson) {
    json j = {
        {"format", "gritline-clip"},
        {"name", "step"},
        {"length", 0.8},
        {"loop", false},
        {"bones",
         {{"LeftUpperLeg",
           {{"times", {0, 0.4, 0.8}}, {"euler", {{-20, 0, 0}, {20, 5, 0}, {-20, 0, 0}}}}}}},
        {"hips", {{"times", {0, 0.8}}, {"positions", {{0, 0, 0}, {0, -0.05, 0}}}}},
        {"root", {{"times", {0, 0.8}}, {"positions", {{0, 0, 0}, {0, 0, 1.2}}}, {"yaw", {0, 30}}}},
        {"events", {{{"time", 0.5}, {"function", "hit"}, {"float", 2.5}}}},
        {"curves", {{"LeftFootHeight", {{"times", {0, 0.8}}, {"values", {0, 1}}}}}}};
    std::string error;
    auto a = parseClip(j, "a", error);
    ASSERT_TRUE(a) << error;
    // b is built only from what clipToJson wrote, so a value lost in writing shows up when b is
    // checked.
    auto b = parseClip(clipToJson(*a), "b", error);
    ASSERT_TRUE(b) << error;
    EXPECT_FALSE(b->loop);
    EXPECT_LT(angle(a->boneAt(HumanoidBone::LeftUpperLeg, 0.3f),
                    b->boneAt(HumanoidBone::LeftUpperLeg, 0.3f)),
              0.05f);
    // Root motion is sampled by fraction of the clip: 0.5 means 0.4 of the 0.8 length, half of the
    // 1.2 travelled, so 0.6. The curve track further down takes clip time instead, where 0.4 out
    // of 0.8 gives 0.5.
    EXPECT_NEAR(b->rootPositionAt(0.5f).z, 0.6f, 1e-4f);
    EXPECT_NEAR(b->rootYawAt(1.0f), 30.0f, 1e-3f);
    ASSERT_EQ(b->events.size(), 1u);
    EXPECT_EQ(b->events[0].arg.kind, ArgKind::Float);
    EXPECT_FLOAT_EQ(b->events[0].arg.f, 2.5f);
    EXPECT_NEAR(b->curves[0].track.sample(0.4f), 0.5f, 1e-4f);
}

TEST(AnimAssets, ContentReaderStaysInsideTheContentFolder) {
    auto read = contentFileReader(animationContentRoot());
    // The third path enters anim and then climbs twice, so it ends one level above the root even
    // though it starts with a real folder.
    for (const char* bad : {"/etc/passwd", "../CMakeLists.txt", "anim/../../CMakeLists.txt", ""})
        EXPECT_FALSE(read(bad)) << bad;
    // Links are followed before the rule applies.
    test::HostileContent content(animationContentRoot() + "/anim/clips/player_run.clip.json",
                                 ".clip.json");
    auto hostile = contentFileReader(content.root());
    // Without this loop, a reader that refused everything would pass the one after it.
    for (const std::string& path : content.good())
        EXPECT_TRUE(hostile(path)) << path;
    for (const auto& [path, what] : content.hostile())
        EXPECT_FALSE(hostile(path)) << what;
}

TEST(AnimAssets, AFailedControllerLeavesTheAnimatorInertWithOneError) {
    AnimFixture f;
    // Capturing starts before the character is built, so an error logged during loading is counted
    // too.
    LogCapture log;
    Animator& a = f.character("anim/missing.controller.json");
    grit::test::stepFrames(f.engine, 3);
    a.setFloat("speed", 1);
    EXPECT_EQ(log.count("anim/missing.controller.json: cannot be read"), 1);
    EXPECT_FALSE(a.isReady());
}

}  // namespace

namespace {

// Any damage to a real controller or clip gives a clean error or a usable asset, never a crash.
TEST(AnimAssets, MangledFilesFailCleanly) {
    auto read = contentFileReader(animationContentRoot());
    auto controllerText = read("anim/player.controller.json");
    auto clipText = read("anim/clips/player_walk.clip.json");
    ASSERT_TRUE(controllerText && clipText) << "run animgen";
    const json controller = json::parse(*controllerText), clip = json::parse(*clipText);
    std::string error;
    auto walk = parseClip(clip, "walk", error);
    ASSERT_TRUE(walk) << error;
    // Every clip path resolves to the same parsed walk clip, so the outcome depends on the
    // controller's JSON and not on which files exist.
    ClipSource clips = [&](const std::string&, std::string&) -> std::shared_ptr<const Clip> {
        return walk;
    };

    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    Random rng(11);
    const json replacements[] = {nullptr,
                                 "",
                                 "Hips",
                                 -1,
                                 0,
                                 1e30,
                                 -1e30,
                                 0.5,
                                 true,
                                 json::array(),
                                 json::object(),
                                 json::array({1, 2, 3})};
    // flatten maps JSON pointers to leaves, such as /layers/0/states/1/clip, and one key is picked
    // at random; two steps up from there, the whole /layers/0/states list is replaced. The pick
    // relies on range leaving out its upper bound, because advancing by size would reach the end
    // iterator. The damage goes into a copy, so it does not add up over the rounds.
    auto mangle = [&](const json& original) {
        json flat = original.flatten();
        auto it = flat.begin();
        std::advance(it, rng.range(0, static_cast<int>(flat.size())));
        json::json_pointer at(it.key());
        // Sometimes the leaf, sometimes the record or list holding it.
        for (int up = rng.range(0, 3); up > 0 && !at.empty(); --up)
            at = at.parent_pointer();
        json out = original;
        out[at] = replacements[rng.range(0, static_cast<int>(std::size(replacements)))];
        return out;
    };
    int rejected = 0;
    for (int i = 0; i < 150; ++i) {
        std::string e1, e2;
        auto c = parseController(mangle(controller), "ctl", clips, e1);
        EXPECT_EQ(!c, !e1.empty());
        auto k = parseClip(mangle(clip), "clip", e2);
        EXPECT_EQ(!k, !e2.empty());
        rejected += !c + !k;
    }
    // Each round adds 0, 1 or 2, so 150 rounds give at most 300 and more than a quarter must be
    // refused. This fails if the mangling stops having an effect or the parsers start accepting
    // anything.
    EXPECT_GT(rejected, 75);
}

}  // namespace
