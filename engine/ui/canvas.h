#pragma once
// The root of a UI tree: fills the screen, scaled so that a reference resolution maps onto it.
#include "engine/core/reflection.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_types.h"

namespace grit {

class Canvas : public UiComponent {
  public:
    enum class ScaleMode : int32_t {
        ConstantPixelSize = 0,    // `scaleFactor` screen pixels per unit
        ScaleWithScreenSize = 1,  // reference resolution fitted to the screen
    };

    UiKind uiKind() const override { return UiKind::Canvas; }
    void onEnabled() override;
    void onDisabled() override;

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920, 1080};
    /// 0 matches the width, 1 the height; values between blend logarithmically.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;
    /// Canvases draw in ascending order; higher ones are on top and are hit first.
    int sortOrder = 0;

    /// Screen pixels per canvas unit on a screen of this size.
    float resolvedScale(Vec2 screen) const;

    static void reflect(TypeBuilder<Canvas>& t);
};

}  // namespace grit
