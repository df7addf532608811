#pragma once
// The few widget properties game logic writes (texts, text colour, canvas-group alpha, image
// visibility), reached through the widget's scene object. Every call is safe on an empty or
// destroyed reference and does nothing then.
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"

namespace game::widgets {

using ObjectRef = grit::Ref<grit::SceneObject>;

void setActive(const ObjectRef& object, bool on);
bool isActive(const ObjectRef& object);

void setText(const ObjectRef& widget, std::string_view text);
std::string text(const ObjectRef& widget);
void setTextColor(const ObjectRef& widget, grit::Color color);
grit::Color textColor(const ObjectRef& widget);

/// Canvas-group opacity, kept within 0..1.
void setAlpha(const ObjectRef& group, float alpha);
float alpha(const ObjectRef& group);

/// Fill fraction of a filled image, kept within 0..1.
void setFill(const ObjectRef& image, float amount);
float fill(const ObjectRef& image);

/// Image visibility, apart from the object's active flag (a hidden button stays clickable).
void setImageVisible(const ObjectRef& image, bool visible);
bool imageVisible(const ObjectRef& image);

/// Opacity of an image's colour (1 when there is no image).
float imageAlpha(const ObjectRef& image);
/// Tweens the image's opacity from where it is to `alpha` over `seconds` of scaled time; a
/// fade started on the same image replaces the running one.
void fadeImage(const ObjectRef& image, float alpha, double seconds);

}  // namespace game::widgets
