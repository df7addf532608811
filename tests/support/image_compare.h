#pragma once
// Screenshot checks against golden images, with a tolerance instead of exact bytes: software and
// hardware GL differ in the last bits of shading and in edge pixels.
// Uses the render module's PNG code: link gritline_render where this is used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/image.h"

namespace grit::test {

struct ImageTolerance {
    /// A pixel differs when one of its channels differs by more than this (0..255).
    int perPixel = 24;
    /// The images match while at most this share of pixels differs. A stable frame redrawn on
    /// the software renderer differs from its golden image in 0 to 3 pixels; 0.1 % is 77 pixels
    /// of a 320 x 240 frame, 230 of a 640 x 360 one.
    double maxShare = 0.001;
};

struct ImageDiff {
    bool sameSize = false;
    int differing = 0;
    double share = 0;
    int largest = 0;  ///< largest channel difference seen
};

ImageDiff compareImages(const render::Image& actual, const render::Image& expected,
                        const ImageTolerance& tolerance);

/// Compares `actual` with tests/golden/<name>.png. On a mismatch writes the actual picture next
/// to the test binary as <name>.actual.png. With GRITLINE_UPDATE_GOLDEN=1 in the environment the
/// golden file is (re)written instead and the check passes.
::testing::AssertionResult matchesGolden(const render::Image& actual, const std::string& name,
                                         const ImageTolerance& tolerance = {});

/// The rectangle of `image` with its top-left corner at (x, y) and size w x h, clipped to the
/// image.
render::Image crop(const render::Image& image, int x, int y, int w, int h);

/// Compares one rectangle of `actual` with the same rectangle of tests/golden/<name>.png, so a
/// small part of a frame (a countdown, a button) cannot hide in the whole frame's tolerance.
/// Fails when the golden image is missing (matchesGolden writes it).
::testing::AssertionResult regionMatchesGolden(const render::Image& actual, const std::string& name,
                                               int x, int y, int w, int h,
                                               const ImageTolerance& tolerance = {});

/// The part of a picture that shows one feature, in pixels from the top-left corner.
struct GoldenCrop {
    std::string feature;
    int x = 0, y = 0, width = 0, height = 0;
};

/// Each crop of `actual` against the same crop of tests/golden/<name>.png, each on its own and
/// tightly: a feature that is missing or moved changes a large share of its crop, where in the
/// whole frame it would hide in the tolerance.
::testing::AssertionResult cropsMatchGolden(const render::Image& actual, const std::string& name,
                                            const std::vector<GoldenCrop>& crops,
                                            const ImageTolerance& tolerance = {24, 0.02});

/// True when the picture is not one flat colour (a blank frame).
bool hasDetail(const render::Image& image, int minDistinctColours = 8);

}  // namespace grit::test
