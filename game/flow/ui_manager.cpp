#include "game/flow/ui_manager.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/clock.h"
#include "game/ads/ads_manager.h"
#include "game/common/scene_names.h"
#include "game/common/time_scale.h"
#include "game/common/widgets.h"
#include "game/content/extra_mission.h"
#include "game/economy/coins_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/progress/progress_store.h"
#include "game/hud/settings_panel.h"
#include "game/hud/touch_layout.h"

namespace game {

void UIManager::onCreated() {
    Instance = this;
    ClockTick = true;
}

void UIManager::onFrame() {
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!in || !in->buttonDown(kPauseButton)) return;
    // Over the pause panel, the key first closes what the player opened from it: the
    // settings (unless they wait for a key, which the key then is) and the layout mode.
    if (SettingsPanel* s = engine().findFirst<SettingsPanel>()) {
        if (s->waitingFor().empty()) s->Close();
        return;
    }
    if (TouchLayout* l = engine().findFirst<TouchLayout>(); l && l->editing()) {
        l->StopEditing();
        return;
    }
    // The win and fail panels end only by a scene change, and the way to the menu is taken.
    if (widgets::isActive(WinPanelActive) || widgets::isActive(failPanel) ||
        widgets::isActive(loadingPanel))
        return;
    if (widgets::isActive(PausePanel))
        OnResumeBtnClick();
    else
        OnPuaseBtnClick();
}

bool UIManager::panelUp() const {
    for (const grit::Ref<grit::SceneObject>* p :
         {&PausePanel, &WinPanelActive, &failPanel, &loadingPanel, &popup, &complete, &failed})
        if (const grit::SceneObject* o = p->get(); o && o->activeInHierarchy()) return true;
    for (const auto& p : otherPanels)
        if (p && p->activeInHierarchy()) return true;
    return false;
}

bool UIManager::anyPanelUp() {
    const UIManager* ui = Instance.get();
    return ui && ui->panelUp();
}

void UIManager::StartWinSequence() {
    // Two qualifying events in one level (two deaths in a step, a health script and an agent
    // death) must not pay twice.
    if (winStarted_) return;
    winStarted_ = true;
    startSequence(WinDelay(), "WinDelay");
}

bool UIManager::StartWinOnInstance() {
    UIManager* ui = Instance.get();
    if (!ui) {
        grit::log::warning("Mission won, but the scene has no UIManager");
        return false;
    }
    ui->StartWinSequence();
    return true;
}

grit::Sequence UIManager::WinDelay() {
    const auto* reach = engine().service<grit::ReachabilitySource>();
    const grit::Reachability r = reach ? reach->current() : grit::Reachability::NotReachable;
    if (r == grit::Reachability::CarrierData || r == grit::Reachability::LocalArea) {
        if (AdsManager* ads = AdsManager::INSTANCE.get()) ads->SHOW_INTERSTITIAL_AD();
    } else {
        grit::log::info("No Internet");
    }

    // An extra mission is beside the story: its win neither stores nor skips a story level.
    const bool extra = playingExtraMission(engine());
    if (!extra) {
        GameManager& gm = GameManager::ensure(engine());
        if (gm.Level_Selected < std::numeric_limits<int>::max()) ++gm.Level_Selected;
        grit::log::info("levels save Value " + std::to_string(gm.Level_Selected));
        ProgressStore::setInt(engine(), keys::Levels, gm.Level_Selected);
    }

    // An interstitial holds the time scale at 0 while open, which stretches this wait.
    co_await grit::wait::seconds(1);

    widgets::setActive(WinPanelActive, true);
    if (!extra && GameManager::campaignComplete(GameManager::ensure(engine()).Level_Selected))
        showCampaignComplete();
    CoinsManager::t_Add(engine(), kWinReward, Treasurery::Coins);
    if (extra) {
        grit::log::info("Mission won: extra mission " + engine().activeSceneName() + ", " +
                        std::to_string(CoinsManager::t_currentAmount(engine(), Treasurery::Coins)) +
                        " coins");
        co_return;
    }
    // "stored" only when the writes reached the file.
    const bool stored = ProgressStore::of(engine()).persistent();
    grit::log::info(
        "Mission won: level " + std::to_string(ProgressStore::getInt(engine(), keys::Levels)) +
        (stored ? " stored, " : " kept in memory, ") +
        std::to_string(CoinsManager::t_currentAmount(engine(), Treasurery::Coins)) + " coins");
}

// The last mission won: the panel says so, and its next button leads to the wave mode.
void UIManager::showCampaignComplete() {
    grit::SceneObject* panel = WinPanelActive.get();
    if (!panel) return;
    widgets::setText(grit::Ref<grit::SceneObject>(panel->findChild("Card/TitleBar/Title")),
                     kCampaignCompleteTitle);
    widgets::setText(grit::Ref<grit::SceneObject>(panel->findChild("Card/Body")),
                     kCampaignCompleteBody);
    grit::log::info("Campaign complete: NEXT opens the wave mode");
}

void UIManager::MissionFailed() {
    widgets::setActive(failPanel, true);
}

void UIManager::OnPuaseBtnClick() {
    widgets::setActive(PausePanel, true);
    TimeScale::of(engine()).setHold(TimeHold::Pause, true);
    grit::log::info("Paused");
}

void UIManager::OnResumeBtnClick() {
    widgets::setActive(PausePanel, false);
    TimeScale::of(engine()).setHold(TimeHold::Pause, false);
    grit::log::info("Resumed");
}

void UIManager::OnClickNext() {
    GameManager& gm = GameManager::ensure(engine());
    const int level = gm.Level_Selected;
    // Past the last mission there is no level to play: the campaign goes on in the waves.
    if (GameManager::campaignComplete(level) && !playingExtraMission(engine())) gm.WaveMode = true;
    GameManager::Change_Scene(engine(), level < 15 ? scenes::GamePlay : scenes::OperationMode);
}

void UIManager::OnRestartClick() {
    TimeScale::of(engine()).reset();
    // The story restarts in "GamePlay" whatever scene is current; an extra mission restarts.
    GameManager::Change_Scene(
        engine(), playingExtraMission(engine()) ? engine().activeSceneName() : scenes::GamePlay);
}

void UIManager::OnMenuBtnClicked() {
    TimeScale::of(engine()).reset();
    widgets::setActive(loadingPanel, true);
    callLater("GoMenu", 3);
}

void UIManager::GoMenu() {
    GameManager::Change_Scene(engine(), scenes::MainMenu);
}

}  // namespace game
