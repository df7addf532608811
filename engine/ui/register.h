#pragma once
// Registers the UI components under their scene-file names.
namespace grit {

class TypeRegistry;

/// RectTransform, Canvas, CanvasGroup, Mask, Image, Text, Button, Slider.
void registerUiTypes(TypeRegistry& types);

}  // namespace grit
