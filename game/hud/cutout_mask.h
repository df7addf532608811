#pragma once
// An image that draws only outside the masks around it: under a mask it fills everything the
// mask's shape leaves free (the dark surround of a scope, a spotlight's outside).
#include "engine/ui/image.h"

namespace game {

class CutoutMask : public grit::Image {
  public:
    using ReflectBase = grit::Image;
    CutoutMask() { drawOutsideMask = true; }
};

}  // namespace game
