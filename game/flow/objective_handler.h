#pragma once
// The one prompt line: the level's instruction typed at scene start, and prompts that fade in
// and, seven seconds later, out.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class ObjectiveHandler : public grit::Component {
  public:
    static inline grit::Ref<ObjectiveHandler> Instance;
    /// Seconds after scene start before the prompt first fades in.
    static constexpr double kFirstPromptDelay = 3;
    /// Seconds a prompt stays before it fades out.
    static constexpr double kPromptTime = 7;
    /// Seconds between typed characters.
    static constexpr double kTypeInterval = 0.01;
    /// The prompt line while the typewriter has typed nothing yet.
    static constexpr const char* kTypingPlaceholder = " ";

    std::vector<std::string> Instructions;
    /// Entry of Instructions typed at scene start.
    int Current_Instruction = 0;
    /// Text widget of the prompt line; other scripts write into it too.
    grit::Ref<grit::SceneObject> Text;
    /// Held for the scene; not used here.
    grit::Ref<grit::SceneObject> popupImage;

    void onCreated() override;
    void onFirstFrame() override;

    void TextOn();
    void TextOff();
    /// Types the instruction again (for buttons and events).
    void Show_Objectives();

    void setPrompt(const std::string& text);
    std::string prompt() const;
    /// Sets the prompt and fades it in on the scene's handler; false when there is none.
    static bool ShowPrompt(const std::string& text);

    static void reflect(grit::TypeBuilder<ObjectiveHandler>& t) {
        t.field("Instructions", &ObjectiveHandler::Instructions)
            .field("Current_Instruction", &ObjectiveHandler::Current_Instruction)
            .field("Text", &ObjectiveHandler::Text)
            .field("popupImage", &ObjectiveHandler::popupImage)
            .method("TextOn", &ObjectiveHandler::TextOn)
            .method("TextOff", &ObjectiveHandler::TextOff)
            .method("Show_Objectives", &ObjectiveHandler::Show_Objectives);
    }

  private:
    grit::Sequence Typewriter();
};

}  // namespace game
