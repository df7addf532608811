// Registering the UI components for scene files.
#include "engine/ui/register.h"

#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace grit {

// Binds the UI component classes to the names scene files use, so changing a string here breaks
// content that holds the old one; the bases Graphic and Selectable are added ahead of Text and
// Slider, which reflect on top of them.
void registerUiTypes(TypeRegistry& types) {
    types.add<RectTransform>("RectTransform");
    types.add<Canvas>("Canvas");
    types.add<CanvasGroup>("CanvasGroup");
    types.add<Mask>("Mask");
    types.add<Graphic>("Graphic");
    types.add<Image>("Image");
    types.add<Text>("Text");
    types.add<Selectable>("Selectable");
    types.add<Button>("Button");
    types.add<Slider>("Slider");
}

}  // namespace grit
