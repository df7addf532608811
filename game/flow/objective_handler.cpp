#include "game/flow/objective_handler.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/flow/ui_fade.h"

namespace game {

namespace {

// Length of the UTF-8 sequence starting with `lead`, so a character is typed whole.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

void ObjectiveHandler::onCreated() {
    if (!Instance) Instance = this;
}

void ObjectiveHandler::onFirstFrame() {
    callLater("TextOn", kFirstPromptDelay);
    Show_Objectives();
}

void ObjectiveHandler::Show_Objectives() {
    stopSequences("Typewriter");
    startSequence(Typewriter(), "Typewriter");
}

grit::Sequence ObjectiveHandler::Typewriter() {
    // The blank clears the previous text and keeps the line non-empty until typing starts; the
    // first character replaces it, so the instruction is not shown with a leading space.
    setPrompt(kTypingPlaceholder);
    if (Current_Instruction < 0 ||
        static_cast<size_t>(Current_Instruction) >= Instructions.size()) {
        grit::log::warning("No instruction " + std::to_string(Current_Instruction) + " (" +
                           std::to_string(Instructions.size()) + " in the list)");
        co_return;
    }
    const std::string line = Instructions[static_cast<size_t>(Current_Instruction)];
    for (size_t i = 0; i < line.size();) {
        const size_t n = std::min(utf8Length(static_cast<unsigned char>(line[i])), line.size() - i);
        const std::string shown = prompt();
        setPrompt((i == 0 && shown == kTypingPlaceholder ? "" : shown) + line.substr(i, n));
        i += n;
        co_await grit::wait::seconds(kTypeInterval);
    }
}

void ObjectiveHandler::TextOn() {
    if (UI_Fade* fade = engine().findFirst<UI_Fade>()) fade->FadeIn();
    // A pending fade-out is kept: a prompt shown soon after another goes when the first one's
    // time is up.
    callLater("TextOff", kPromptTime);
}

void ObjectiveHandler::TextOff() {
    if (UI_Fade* fade = engine().findFirst<UI_Fade>()) fade->FadeOut();
}

void ObjectiveHandler::setPrompt(const std::string& text) {
    widgets::setText(Text, text);
}

std::string ObjectiveHandler::prompt() const {
    return widgets::text(Text);
}

bool ObjectiveHandler::ShowPrompt(const std::string& text) {
    ObjectiveHandler* handler = Instance.get();
    if (!handler) {
        grit::log::warning("Prompt not shown (the scene has no ObjectiveHandler): " + text);
        return false;
    }
    // A prompt replaces the instruction still being typed: typing on would append its tail.
    handler->stopSequences("Typewriter");
    handler->setPrompt(text);
    handler->TextOn();
    return true;
}

}  // namespace game
