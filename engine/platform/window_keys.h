#pragma once
// SDL scancodes and controller buttons to our codes (layout-independent: a key is where it sits).
#include "engine/input/input_event.h"

namespace grit {

input::Key keyFromScancode(int scancode);
/// PadButton::Count for buttons we do not map.
input::PadButton padButtonFromSdl(int button);

}  // namespace grit
