#pragma once
// Feeds the UI from the platform's input events: the mouse (left button) as pointer -1 and
// every touch by its id, converted to the UI's y-up screen space and scaled to the render
// target when a renderer draws at another size than the drawable; without a renderer, window
// resizes resize the UI's screen. Add the InputSystem to the engine before the UiSystem so its
// events for the frame are in place when the UI dispatches.
namespace grit {

class Engine;
class UiSystem;

void usePlatformPointers(UiSystem& ui, Engine& engine);

}  // namespace grit
