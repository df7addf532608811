/*
 * Fills the text component on the same object once, on the first frame, so a best wave recorded
 * later does not change a label already shown.
 */
#include "game/waves/best_wave_label.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/waves/best_wave.h"

namespace game {

void BestWaveLabel::onFirstFrame() {
    grit::Text* text = object().getComponent<grit::Text>();
    if (!text) return;
    const int best = BestWave::get(engine());
    text->text = best > 0 ? "BEST WAVE " + std::to_string(best) : std::string();
    if (best > 0) grit::log::info("Menu shows best wave " + std::to_string(best));
}

}  // namespace game
