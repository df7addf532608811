// Rate-limiting warnings a caller could raise every frame.
#include "engine/nav/nav_log.h"

#include <string>

#include "engine/core/log.h"

namespace grit {

void NavWarnings::warn(NavWarn kind, std::string_view text) {
    uint32_t n = ++counts[static_cast<int>(kind)];
    if (n == 1) {
        log::warning(text);
    } else if (n % 500 == 0) {
        log::warning(std::string(text) + " (" + std::to_string(n) + " times so far)");
    }
}

}  // namespace grit
