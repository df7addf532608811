#pragma once
// What the input system reads from the touch HUD: its push buttons, its movement stick, its
// look areas and the HUD manager that says whether the game runs with touch controls.
#include "game/hud/game_manager_and_ui.h"
#include "game/player/input/button_virtual.h"
#include "game/player/input/joystick_virtual.h"
#include "game/player/input/touchfield.h"
