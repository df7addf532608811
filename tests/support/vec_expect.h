#pragma once
// Vectors compared in tests component by component, so a failure names the axis that is off.
#include <gtest/gtest.h>

#include "engine/math/vec.h"

namespace grit::test {

inline void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace grit::test
