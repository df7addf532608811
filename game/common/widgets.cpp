/*
 * Lets callers read and change UI widgets through object references without first checking that
 * the object or widget exists. Most functions find their component with widgetOn(); when there is
 * none, setters do nothing and getters return a fixed fallback. The two activity functions work on
 * the object itself.
 */
#include "game/common/widgets.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/services/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game::widgets {

namespace {

// The widget on the object itself, else the first one below it (a button's label, a panel's
// only text). A reference without such a widget is left alone, like an empty one.
template <class W>
W* widgetOn(const ObjectRef& ref) {
    grit::SceneObject* o = ref.get();
    if (!o) return nullptr;
    if (W* w = o->getComponent<W>()) return w;
    // Inactive children are searched too, so a label can be set while it is still hidden.
    return o->getComponentInChildren<W>(/*includeInactive=*/true);
}

}  // namespace

void setActive(const ObjectRef& object, bool on) {
    if (grit::SceneObject* o = object.get()) o->setActive(on);
}

bool isActive(const ObjectRef& object) {
    grit::SceneObject* o = object.get();
    // Reads the object's own flag, not activeInHierarchy(), so it does not tell whether a parent
    // is switched off.
    return o && o->activeSelf();
}

void setText(const ObjectRef& widget, std::string_view value) {
    // The string is assigned only when it differs, so setting the same text every frame builds no
    // new string.
    if (auto* t = widgetOn<grit::Text>(widget); t && t->text != value) t->text = std::string(value);
}

std::string text(const ObjectRef& widget) {
    auto* t = widgetOn<grit::Text>(widget);
    return t ? t->text : std::string();
}

void setTextColor(const ObjectRef& widget, grit::Color color) {
    if (auto* t = widgetOn<grit::Text>(widget)) t->color = color;
}

grit::Color textColor(const ObjectRef& widget) {
    auto* t = widgetOn<grit::Text>(widget);
    return t ? t->color : grit::Color::white();
}

void setAlpha(const ObjectRef& group, float value) {
    if (auto* g = widgetOn<grit::CanvasGroup>(group)) g->alpha = std::clamp(value, 0.0f, 1.0f);
}

float alpha(const ObjectRef& group) {
    auto* g = widgetOn<grit::CanvasGroup>(group);
    // A missing group counts as fully opaque, and a stored value outside 0 to 1 is clamped on
    // reading as well.
    return g ? std::clamp(g->alpha, 0.0f, 1.0f) : 1.0f;
}

void setFill(const ObjectRef& image, float amount) {
    if (auto* i = widgetOn<grit::Image>(image)) i->fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

float fill(const ObjectRef& image) {
    auto* i = widgetOn<grit::Image>(image);
    // Unlike alpha(), this returns the stored amount unclamped: a fillAmount set directly to 1.5
    // reads as 1.5.
    return i ? i->fillAmount : 0.0f;
}

void setImageVisible(const ObjectRef& image, bool visible) {
    if (auto* i = widgetOn<grit::Image>(image)) i->visible = visible;
}

bool imageVisible(const ObjectRef& image) {
    auto* i = widgetOn<grit::Image>(image);
    // A missing image reads as visible, in line with imageAlpha() returning 1 for it.
    return !i || i->visible;
}

float imageAlpha(const ObjectRef& image) {
    auto* i = widgetOn<grit::Image>(image);
    return i ? i->color.a : 1.0f;
}

void fadeImage(const ObjectRef& image, float alpha, double seconds) {
    auto* i = widgetOn<grit::Image>(image);
    if (!i) return;
    // The fade starts from the image's current alpha, so one begun at 0.4 does not jump first;
    // only the target is clamped. The cast in the callback relies on being handed the same Image
    // the tween was started on.
    grit::Tween::start(
        *i, "alpha", i->color.a, std::clamp(alpha, 0.0f, 1.0f), seconds,
        [](grit::Component& c, float a) { static_cast<grit::Image&>(c).color.a = a; });
}

}  // namespace game::widgets
