#include <gtest/gtest.h>
#include "engine/math/math.h"
TEST(Math, Placeholder) { EXPECT_EQ(grit::clamp01(2.0f), 1.0f); }
