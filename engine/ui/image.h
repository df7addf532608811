#pragma once
// A coloured rectangle or sprite, optionally filled (horizontal, vertical or radial) to a
// fraction, optionally keeping the sprite's aspect ratio.
#include <string>

#include "engine/ui/graphic.h"

namespace grit {

class Image : public Graphic {
  public:
    using ReflectBase = Graphic;
    enum class Type : int32_t { Simple = 0, Filled = 1 };
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };

    /// Content path of the sprite; empty draws a plain colour.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    /// 2 top, 3 left.
    int fillOrigin = 0;
    /// Fraction shown, clamped to [0, 1].
    float fillAmount = 1;
    /// Radial fills sweep clockwise from the origin (else counter-clockwise).
    bool fillClockwise = true;
    /// Fit the sprite inside the rect with its own aspect ratio, centred.
    bool preserveAspect = false;

    void buildMesh(UiDrawList& out, const UiBuildContext& ctx) override;

    /// The rect the image covers inside `rect` (smaller than it with preserveAspect).
    Rect2 drawRect(const Rect2& rect, int spriteWidth, int spriteHeight) const;

    static void reflect(TypeBuilder<Image>& t);
};

}  // namespace grit
