// The desktop controls' reminder line, rebuilt when the bindings change.
#include "game/hud/key_hints.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "game/hud/game_manager_and_ui.h"
#include "game/hud/key_bindings.h"

namespace game {

namespace {
// Compares first, so the calls made on every frame act only when the state differs.
void setActive(grit::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
}  // namespace

// "?" stands for an unknown action or no input system, "-" for a known action without a keyboard
// or mouse binding. Pad bindings are left out.
std::string KeyHints::key(const char* action) const {
    const BindableAction* a = findBindableAction(action);
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!a || !in) return "?";
    const auto b = primaryBinding(in->map(), *a, false);
    return b ? bindingLabel(*b) : "-";
}

std::string KeyHints::hintLine(bool driving) const {
    const std::string sep = "     ";
    const std::string w = key("Vertical+"), a = key("Horizontal-"), s = key("Vertical-"),
                      d = key("Horizontal+");
    if (driving)
        return w + " / " + s + " drive" + sep + a + " / " + d + " steer" + sep + key("Handbrake") +
               " handbrake" + sep + key("Interact") + " get out" + sep + key("Pause") + " pause";
    // The four labels are joined and compared as one string: W, A, S, D stay "WASD", while I, J,
    // K, L become "I J K L".
    const std::string move = w + a + s + d == "WASD" ? "WASD" : w + " " + a + " " + s + " " + d;
    return move + " move" + sep + key("Run") + " run" + sep + key("Jump") + " jump" + sep +
           key("Crouch") + " crouch" + sep + key("Roll") + " roll" + sep + key("Reload") +
           " reload" + sep + key("Next") + " / " + key("Previous") + " weapon" + sep +
           key("Interact") + " interact" + sep + key("Pause") + " pause";
}

void KeyHints::onFrame() {
    if (!Manager) Manager = object().getComponentInParent<GameManagerAndUI>();
    const GameManagerAndUI* m = Manager.get();
    // Without a manager the desktop hints show, in their on-foot form.
    const bool desktop = !(m && (m->IsMobile || m->LayoutEditing));
    setActive(HintsPanel.get(), desktop);
    const grit::Text* prompt = InteractText.get();
    setActive(InteractKeyCap.get(), desktop && prompt && !prompt->text.empty());
    // Leaves before the version check, so a rebinding made while touch controls are up is still
    // noticed on the first desktop frame.
    if (!desktop) return;
    const KeyBindings* bindings = KeyBindings::of(engine());
    const unsigned version = bindings ? bindings->version() : 0;
    const int driving = m && m->driving() ? 1 : 0;
    // `builtDriving_` starts at -1, which neither 0 nor 1 matches, so the first desktop frame
    // builds the text even when there is no bindings service and the version is 0. After that,
    // only a new version or a change between driving and walking rebuilds it.
    if (version == builtVersion_ && driving == builtDriving_) return;
    builtVersion_ = version;
    builtDriving_ = driving;
    if (grit::Text* t = Hints.get()) t->text = hintLine(driving != 0);
    if (grit::Text* k = InteractKey.get()) k->text = key("Interact");
}

void KeyHints::reflect(grit::TypeBuilder<KeyHints>& t) {
    t.field("Manager", &KeyHints::Manager)
        .field("Hints", &KeyHints::Hints)
        .field("HintsPanel", &KeyHints::HintsPanel)
        .field("InteractKeyCap", &KeyHints::InteractKeyCap)
        .field("InteractKey", &KeyHints::InteractKey)
        .field("InteractText", &KeyHints::InteractText);
}

}  // namespace game
