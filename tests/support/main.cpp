#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"

// Tests read the log through LogCapture; the console stays quiet unless asked.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("GRITLINE_TEST_LOG")) grit::log::setConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
