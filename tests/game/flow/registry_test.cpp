// Scene files can place every flow and economy component by its name, with its fields, and
// reach the methods buttons, events and delayed calls name.
#include "engine/assets/scene_file.h"
#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

using RegistryTest = FlowTest;

// Each ref of the form "#id" points at an object by its id, not its name, so "#l0" is the object
// named L0. Env is written inactive and the numbers differ from one another, so a value found
// after loading can be traced to one field here.
constexpr const char* kScene = R"({"format": "gritline-scene", "version": 1, "objects": [
  {"name": "Env", "id": "env", "active": false},
  {"name": "L0", "id": "l0"}, {"name": "L1", "id": "l1"},
  {"name": "Prompt", "id": "prompt", "components": [
     {"type": "CanvasGroup", "fields": {"alpha": 0}}, {"type": "UI_Fade"}],
   "children": [{"name": "Line", "id": "line", "components": [{"type": "Text"}]}]},
  {"name": "Flow", "components": [
     {"type": "GamePlayHandler", "fields": {"Environment": {"ref": "#env"},
        "Levels": [{"Level": {"ref": "#l0"}, "missionTargets": 4},
                   {"Level": {"ref": "#l1"}, "missionTargets": 6}]}},
     {"type": "Check_Levels", "fields": {"Checkpoint5Counter": 2, "nextHalf_mission5": {"ref": "#l1"}}},
     {"type": "UIManager", "fields": {"WinPanelActive": {"ref": "#l1"}, "popup": {"ref": "#env"}}},
     {"type": "ObjectiveHandler", "fields": {"Instructions": ["Go", "Run"], "Current_Instruction": 1,
        "Text": {"ref": "#line"}}},
     {"type": "GamePlayTimer", "fields": {"finalcountdown": 90, "TimerUI": {"ref": "#line"}}},
     {"type": "TriggerInstruction", "fields": {"triggerInstruction": "Hold", "finalcountdown": 30}},
     {"type": "CoinsManager", "fields": {"coin_Text": {"ref": "#line"}}},
     {"type": "Gun_Selection", "fields": {"GunData": [{"Price": 250, "Power": 0.5, "Gun": {"ref": "#l0"}}],
        "current_Gun": 0}},
     {"type": "MainMenuHandler", "fields": {"GunPanel": {"ref": "#env"}}},
     {"type": "GameManager"}, {"type": "AdsManager"},
     {"type": "LoadingBar", "fields": {"fill": {"ref": "#l0"}, "seconds": 2}}]}
]})";

// Parses the text against the engine's registered types, installs the result as a scene builder
// and loads it, so reading, creation and the components' own start are covered in one pass.
TEST_F(RegistryTest, EveryComponentLoadsFromASceneFileWithItsFields) {
    std::string error;
    auto desc = grit::parseSceneText(kScene, "scenes/Test.json", engine.types(), {}, error);
    // Must stop the test on failure, because the builder dereferences desc. The message carries
    // the parser's reason.
    ASSERT_TRUE(desc) << error;
    // The builder holds desc by reference, so the scene may only be loaded while this test body is
    // running.
    scenes->builders["FromFile"] = [&](grit::Engine& e) { grit::instantiateDesc(e, *desc); };
    ASSERT_TRUE(engine.loadNow("FromFile"));

    SceneObject* flow = engine.findByName("Flow");
    ASSERT_TRUE(flow);
    auto& handler = *flow->getComponent<GamePlayHandler>();
    // An assertion rather than an expectation, since the next checks index into the list.
    ASSERT_EQ(handler.Levels.size(), 2u);
    EXPECT_EQ(handler.Levels[1].missionTargets, 6);
    // Compares pointers: the reference has to resolve to the very object in the scene, not to a
    // copy of it.
    EXPECT_EQ(handler.Levels[0].Level.get(), engine.findByName("L0"));
    // The file says inactive, so true here needs both a resolved reference and the handler having
    // run.
    EXPECT_TRUE(handler.Environment->activeSelf());  // switched on when created
    EXPECT_EQ(flow->getComponent<Check_Levels>()->Checkpoint5Counter, 2);
    EXPECT_EQ(flow->getComponent<ObjectiveHandler>()->Instructions[1], "Run");
    EXPECT_EQ(flow->getComponent<GamePlayTimer>()->finalcountdown, 90);
    EXPECT_EQ(flow->getComponent<TriggerInstruction>()->triggerInstruction, "Hold");
    EXPECT_EQ(flow->getComponent<Gun_Selection>()->GunData[0].Price, 250);
    EXPECT_FLOAT_EQ(flow->getComponent<LoadingBar>()->seconds, 2);
    // Current_Instruction counts from zero, so 1 picks "Run", and one letter of it is out after
    // the load.
    EXPECT_EQ(widgets::text(engine.findByName("Line")), "R");  // typing the second instruction
}

// The names are plain strings, so the compiler cannot notice a method that was renamed or left
// unregistered. Only the lookup is tested; none of the methods is called.
TEST_F(RegistryTest, MethodsCalledByNameAreRegistered) {
    // Type name to method names, spelled exactly as they are registered. Renaming a method means
    // changing its entry here and the scene data that names it.
    const std::map<std::string, std::vector<std::string>> methods = {
        {"GameManager", {"Change_Scene"}},
        {"MainMenuHandler",
         {"ClassicMode", "ZombieMod", "OnClickGunSelection", "MainMenu", "ChangeScene",
          "ChangeScene2"}},
        {"GamePlayHandler", {"ActiveLevel", "CheckMission", "Level4_function"}},
        {"Check_Levels",
         {"TargetNo1", "TargetNo2", "TargetNo3", "TargetNo4", "TargetNo5", "Counter_Function",
          "Next_Half_Function"}},
        {"UIManager",
         {"MissionComplete", "MissionFailed", "OnPuaseBtnClick", "OnResumeBtnClick", "OnClickNext",
          "OnRestartClick", "OnMenuBtnClicked", "GoMenu"}},
        {"UI_Fade", {"FadeIn", "FadeOut"}},
        {"ObjectiveHandler", {"TextOn", "TextOff", "Show_Objectives"}},
        {"Gun_Selection",
         {"OnClickNext", "OnClickPrevious", "OnClickSelect", "OnClickBuy", "OnClickBack",
          "GunStatus"}},
        {"AdsManager",
         {"SHOW_INTERSTITIAL_AD", "LEVEL_COMPLETION_AD", "TimerReset", "TimerComplete",
          "LoadBannerAd", "ShowBannerAd", "HideBannerAd"}},
        {"HideBanner", {"Hide"}},
        {"ShowInterstitial", {"OnClick"}},
        {"LumoAdsManager", {"onRelayEventReceived", "OnAdRewarded"}},
        {"DailyRewards", {"OnOpenButtonClick", "OnCloseButtonClick", "OnClaimButtonClick"}},
    };
    for (const auto& [type, names] : methods) {
        const grit::TypeInfo* info = engine.types().find(type);
        // Stops at an unknown type, because info is dereferenced below.
        ASSERT_TRUE(info) << type;
        // Expectations let the loop go on, so one run reports all the missing methods of a type.
        for (const auto& m : names)
            EXPECT_TRUE(info->method(m)) << type << "." << m;
    }
}

}  // namespace
}  // namespace game::test
