#pragma once
// Marks an on-screen control of the touch HUD. The layout mode moves and resizes the objects
// that carry it, and the stored layout names them by their object's name.
#include "engine/core/component.h"

namespace game {

class CommonOnScreenControl : public grit::Component {};

}  // namespace game
