#include "game/common/widgets.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace game::widgets {

namespace {

// Holds widget values on the object until the UI module's widgets take them over.
class WidgetValues : public grit::Component {
  public:
    std::string text;
    grit::Color color = grit::Color::white();
    float alpha = 1;
    bool imageVisible = true;
};

WidgetValues* find(const ObjectRef& ref) {
    grit::SceneObject* o = ref.get();
    return o ? o->getComponent<WidgetValues>() : nullptr;
}

WidgetValues* findOrAdd(const ObjectRef& ref) {
    grit::SceneObject* o = ref.get();
    if (!o) return nullptr;
    if (auto* v = o->getComponent<WidgetValues>()) return v;
    return &o->addComponent<WidgetValues>();
}

}  // namespace

void setActive(const ObjectRef& object, bool on) {
    if (grit::SceneObject* o = object.get()) o->setActive(on);
}

bool isActive(const ObjectRef& object) {
    grit::SceneObject* o = object.get();
    return o && o->activeSelf();
}

void setText(const ObjectRef& widget, std::string_view value) {
    if (auto* v = findOrAdd(widget)) v->text = std::string(value);
}

std::string text(const ObjectRef& widget) {
    auto* v = find(widget);
    return v ? v->text : std::string();
}

void setTextColor(const ObjectRef& widget, grit::Color color) {
    if (auto* v = findOrAdd(widget)) v->color = color;
}

grit::Color textColor(const ObjectRef& widget) {
    auto* v = find(widget);
    return v ? v->color : grit::Color::white();
}

void setAlpha(const ObjectRef& group, float value) {
    if (auto* v = findOrAdd(group)) v->alpha = std::clamp(value, 0.0f, 1.0f);
}

float alpha(const ObjectRef& group) {
    auto* v = find(group);
    return v ? v->alpha : 1.0f;
}

void setImageVisible(const ObjectRef& image, bool visible) {
    if (auto* v = findOrAdd(image)) v->imageVisible = visible;
}

bool imageVisible(const ObjectRef& image) {
    auto* v = find(image);
    return !v || v->imageVisible;
}

}  // namespace game::widgets
