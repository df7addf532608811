// The save record comes back from the data folder, where anything may be put: its reader must
// take any bytes without crashing, and whatever it accepts must write back to a record that
// reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/flow/progress/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    game::SaveData record;
    std::string error;
    if (!record.readJson(text, &error)) {
        if (error.empty() || error.size() > 1000) std::abort();  // a short reason, always
        return 0;
    }
    const std::string written = record.toJson();
    game::SaveData again;
    if (!again.readJson(written, &error) || again.toJson() != written) std::abort();
    return 0;
}
