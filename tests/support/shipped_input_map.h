#pragma once
// The game's bindings as shipped (content/input.json), for tests that press named controls.
#include <string>

#include "engine/input/input_map.h"

namespace grit::test {

inline input::InputMap shippedInputMap() {
    return input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json");
}

}  // namespace grit::test
