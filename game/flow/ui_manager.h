#pragma once
// The gameplay scene's screens: the win sequence, the fail panel, pause, and the ways out.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class UIManager : public grit::Component {
  public:
    static inline grit::Ref<UIManager> Instance;
    /// Coins paid for a won level.
    static constexpr int kWinReward = 300;
    /// The win panel's title and text when the last mission of the campaign is won.
    static constexpr const char* kCampaignCompleteTitle = "CAMPAIGN COMPLETE";
    static constexpr const char* kCampaignCompleteBody =
        "Every mission is done. NEXT opens the wave mode.\nReward  +300 coins";

    grit::Ref<grit::SceneObject> WinPanelActive;
    grit::Ref<grit::SceneObject> PausePanel;
    /// Shown while the menu loads.
    grit::Ref<grit::SceneObject> loadingPanel;
    grit::Ref<grit::SceneObject> failPanel;
    /// Prompt panel of the stunt and trigger scripts.
    grit::Ref<grit::SceneObject> popup;
    /// Completion and failure banners of the vehicle levels.
    grit::Ref<grit::SceneObject> complete;
    grit::Ref<grit::SceneObject> failed;
    /// Further panels of the scene that take the mouse while up (the wave mode's run-over).
    std::vector<grit::Ref<grit::SceneObject>> otherPanels;
    /// True while no countdown step may start; the countdowns of a scene share it.
    bool ClockTick = false;

    /// The named input button that pauses and resumes (Escape and P on desktop).
    static constexpr const char* kPauseButton = "Pause";

    void onCreated() override;
    /// The pause key opens the pause panel, or closes it when it is open.
    void onFrame() override;

    /// Starts the win sequence (an enemy's death at the level's target count).
    void MissionComplete() { StartWinSequence(); }
    /// Starts the win sequence once per scene load; later starts are ignored.
    void StartWinSequence();
    /// Starts the win sequence on the scene's manager; false (with a warning) when there is none.
    static bool StartWinOnInstance();
    bool winStarted() const { return winStarted_; }
    /// One of the screen's panels is up (pause, win, fail, loading, a prompt or a banner): the
    /// mouse is then the player's pointer, not the camera's.
    bool panelUp() const;
    /// The scene's manager has a panel up; false without a manager.
    static bool anyPanelUp();

    void MissionFailed();
    void OnPuaseBtnClick();
    void OnResumeBtnClick();
    void OnClickNext();
    void OnRestartClick();
    void OnMenuBtnClicked();
    void GoMenu();

    static void reflect(grit::TypeBuilder<UIManager>& t) {
        t.field("WinPanelActive", &UIManager::WinPanelActive)
            .field("PausePanel", &UIManager::PausePanel)
            .field("loadingPanel", &UIManager::loadingPanel)
            .field("failPanel", &UIManager::failPanel)
            .field("popup", &UIManager::popup)
            .field("complete", &UIManager::complete)
            .field("failed", &UIManager::failed)
            .field("otherPanels", &UIManager::otherPanels)
            .field("ClockTick", &UIManager::ClockTick)
            .method("MissionComplete", &UIManager::MissionComplete)
            .method("MissionFailed", &UIManager::MissionFailed)
            .method("OnPuaseBtnClick", &UIManager::OnPuaseBtnClick)
            .method("OnResumeBtnClick", &UIManager::OnResumeBtnClick)
            .method("OnClickNext", &UIManager::OnClickNext)
            .method("OnRestartClick", &UIManager::OnRestartClick)
            .method("OnMenuBtnClicked", &UIManager::OnMenuBtnClicked)
            .method("GoMenu", &UIManager::GoMenu);
    }

  private:
    grit::Sequence WinDelay();
    void showCampaignComplete();
    bool winStarted_ = false;
};

}  // namespace game
