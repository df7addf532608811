#pragma once
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/scalar.h"
#include "engine/math/vec.h"
