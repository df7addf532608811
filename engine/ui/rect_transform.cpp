// The rect transform: layout of a rectangle inside its parent's.
#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_system.h"

namespace grit {

// Computes where a rect lands on screen from its anchors, pivot, position and size delta. layoutIn
// works in the parent's local units, then setLayout stores the local rect, pivot position and
// scale and derives the screen rect from them. The children need those results as their parent
// values, so a parent has to be laid out first. screenPointToLocal inverts the same mapping, and
// so answers for the last layout rather than for fields edited since.
UiSystem* UiComponent::uiSystem() const {
    return engine().system<UiSystem>();
}

// The anchor size cancels out, leaving anchoredPosition - sizeDelta * pivot. With position 10,
// size delta 100 and pivot 0.5, the lower offset is -40 and offsetMax gives 60.
Vec2 RectTransform::offsetMin() const {
    Vec2 anchorSize{(anchorMax.x - anchorMin.x) * parentSize_.x,
                    (anchorMax.y - anchorMin.y) * parentSize_.y};
    Vec2 size = anchorSize + sizeDelta;
    return {anchoredPosition.x - size.x * pivot.x + anchorSize.x * pivot.x,
            anchoredPosition.y - size.y * pivot.y + anchorSize.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    Vec2 anchorSize{(anchorMax.x - anchorMin.x) * parentSize_.x,
                    (anchorMax.y - anchorMin.y) * parentSize_.y};
    Vec2 size = anchorSize + sizeDelta;
    return {anchoredPosition.x + size.x * (1 - pivot.x) - anchorSize.x * (1 - pivot.x),
            anchoredPosition.y + size.y * (1 - pivot.y) - anchorSize.y * (1 - pivot.y)};
}

void RectTransform::setOffsets(Vec2 omin, Vec2 omax) {
    // The offsets do not depend on the parent's size: size delta is their difference, and the
    // pivot sits between them.
    sizeDelta = omax - omin;
    // Inverts offsetMin: offsets -40 and 60 with pivot 0.5 give size delta 100 and position -40 +
    // 50 = 10. The pivot must be set beforehand, as changing it later shifts the offsets.
    anchoredPosition = {omin.x + sizeDelta.x * pivot.x, omin.y + sizeDelta.y * pivot.y};
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

bool RectTransform::screenPointToLocal(Vec2 screen, Vec2& local) const {
    // A zero scale flattens the rect and cannot be inverted; `local` is left untouched.
    if (scale_.x == 0 || scale_.y == 0) return false;
    local = {(screen.x - origin_.x) / scale_.x, (screen.y - origin_.y) / scale_.y};
    return true;
}

void RectTransform::layoutIn(const Rect2& parentRect, Vec2 parentOrigin, Vec2 parentScale) {
    Vec2 psize = parentRect.size();
    parentSize_ = psize;
    // Anchors are measured from the parent rect's lower-left corner, which is relative to the
    // parent's pivot. For a parent 800 wide with pivot 0.5, min.x is -400, so anchors 0 and 1 land
    // at -400 and 400; a size delta of -20 then makes this rect 780 wide.
    Vec2 aMin{parentRect.min.x + anchorMin.x * psize.x, parentRect.min.y + anchorMin.y * psize.y};
    Vec2 aMax{parentRect.min.x + anchorMax.x * psize.x, parentRect.min.y + anchorMax.y * psize.y};
    Vec2 size = (aMax - aMin) + sizeDelta;
    Vec2 pivotInParent{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
                       aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
    Vec3 s = object().localScale();
    Vec2 scale{parentScale.x * s.x, parentScale.y * s.y};
    // Uses the parent's scale alone: the object's own scale must grow the rect about its pivot
    // without moving the pivot.
    Vec2 origin{parentOrigin.x + pivotInParent.x * parentScale.x,
                parentOrigin.y + pivotInParent.y * parentScale.y};
    Rect2 local{{-size.x * pivot.x, -size.y * pivot.y},
                {size.x * (1 - pivot.x), size.y * (1 - pivot.y)}};
    setLayout(local, origin, scale);
}

void RectTransform::setLayout(const Rect2& localRect, Vec2 origin, Vec2 scale) {
    localRect_ = localRect;
    origin_ = origin;
    scale_ = scale;
    Vec2 a{origin.x + localRect.min.x * scale.x, origin.y + localRect.min.y * scale.y};
    Vec2 b{origin.x + localRect.max.x * scale.x, origin.y + localRect.max.y * scale.y};
    // A negative scale mirrors the rect; keep min below max.
    screenRect_ = {{std::min(a.x, b.x), std::min(a.y, b.y)},
                   {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace grit
