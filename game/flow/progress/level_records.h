#pragma once
// Plain level-description records kept beside the save record. They carry data only; no
// component of the game creates or reads them yet. Assets (templates, sprites, clips) are
// held as content paths, widgets and transforms as references to their scene objects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace game {

using ObjectRef = grit::Ref<grit::SceneObject>;

enum class Scenes : int32_t {
    SplashScreen = 0,
    MainMenu = 1,
    LevelSelection = 2,
    PlayerSelection = 3,
    GamePlay = 4,
};

enum class SessionLocation : int32_t { DEFAULT = 0, MENUS = 1, PLAYERSELECTION = 2, GAMEPLAY = 3 };

enum class RewardTypes : int32_t { Coins = 0, Other = 1 };

struct Game_Dialogues {
    ObjectRef availableCoins;  // text widget
    ObjectRef LevelComplete, FinalComplete, LevelFailed, ReasonObject;
    ObjectRef GameOverLogo;  // image widget
    ObjectRef GameOverText;  // text widget
    ObjectRef GameExit, PauseMenu, HelpScreen, LoadingScreen, Timer;
    ObjectRef Timer_txt, InstructionText;  // text widgets
    ObjectRef countdownImg;
};

struct ItemSpawner {
    std::string Item;  // object template
    ObjectRef SpawnPoint;
};

struct Objectives_Info {
    ObjectRef FinishPoint;
    std::string Instruction;
};

struct Reward_Info {
    RewardTypes RewardType = RewardTypes::Coins;
    int32_t RewardAmount = 0;
};

struct Reward_Data {
    int32_t MinTime = 0, MaxTime = 0;
    std::vector<Reward_Info> RewardInfo;
};

struct Level_Data {
    ObjectRef LevelObject;
    ObjectRef playerSpawnPoint;
    std::vector<ItemSpawner> Items;
    std::vector<Objectives_Info> Objectives;
    bool isTimeBased = false;
    int32_t Minutes = 0, Seconds = 0;
    bool GiveReward = false;
    int32_t coinsReward = 0, coinsBonus = 0;
    std::vector<Reward_Data> RewardLevels;
};

struct Player_Attributes {
    ObjectRef PlayerObject;
    ObjectRef PlayerControls;  // canvas group
};

struct SFX_Objects {
    std::vector<ObjectRef> BGMusicLoops;
    std::string LevelCompleteSFX, LevelFailedSFX;  // audio clips
    ObjectRef CountDown;
    std::string three, two, one, go;  // audio clips
};

struct GameOver {
    std::string Icon;  // sprite
    std::string Reason;
};

}  // namespace game
