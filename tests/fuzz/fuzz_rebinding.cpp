// The player's rebinding file lives in the data folder, where anything may be put; the shipped
// map's parser reads the same kind of text. Neither may crash, and whatever a rebinding file
// applies must leave a map whose values are in range and which saves and reloads unchanged.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_map.h"
#include "tests/fuzz/work_dir.h"

namespace {

std::string g_dir;
grit::input::InputMap g_shipped;

bool writeRaw(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool sane(const grit::input::InputMap& m) {
    for (const auto& a : m.axes)
        if (!(a.deadZone >= 0 && a.deadZone <= 0.99f) || !std::isfinite(a.gravity) ||
            !std::isfinite(a.sensitivity))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    grit::log::setConsoleEnabled(false);
    g_dir = grit::fuzz::makeWorkDir("rebinding");
    g_shipped = grit::input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json");
    if (g_shipped.buttons.empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace grit::input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto parsed = parseInputMap(text, "input.json", error)) {
        if (!sane(*parsed)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    const std::string file = g_dir + "/input_bindings.json";
    if (!writeRaw(file, data, size)) std::abort();
    const InputMap& shipped = g_shipped;
    InputMap map = shipped;
    applyRebinding(map, file);
    if (map.buttons.size() != shipped.buttons.size() || map.axes.size() != shipped.axes.size() ||
        !sane(map))
        std::abort();
    if (!saveRebinding(file, map, shipped)) std::abort();
    InputMap again = shipped;
    applyRebinding(again, file);
    if (inputMapToJson(again) != inputMapToJson(map)) std::abort();
    return 0;
}
