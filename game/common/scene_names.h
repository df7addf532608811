#pragma once
// The built-in scenes and the tags the game's flow tests.
namespace game {

namespace scenes {
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* GamePlay = "GamePlay";
inline constexpr const char* OperationMode = "OperationMode";
}  // namespace scenes

namespace tags {
inline constexpr const char* Player = "Player";
inline constexpr const char* Car = "Car";
inline constexpr const char* Vehicle = "Vehicle";
}  // namespace tags

}  // namespace game
