/*
 * Compares rendered pictures with stored golden PNGs and reports the result as a gtest assertion.
 * compareImages does the counting, and both the whole-frame check and the crop check judge its
 * share of differing pixels against the tolerance. The region check is a crop check with a single
 * crop. Golden files are read from the source tree, and the whole-frame check can also write them
 * when an environment variable asks for it. A golden file therefore has to be written by that
 * check before the crop and region checks can pass.
 */
#include "tests/support/image_compare.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace grit::test {

ImageDiff compareImages(const render::Image& a, const render::Image& b, const ImageTolerance& t) {
    ImageDiff d;
    // Two empty images do not count as the same size, which makes the callers fail on them and
    // keeps the division below from dividing by zero.
    d.sameSize = a.width == b.width && a.height == b.height && !a.empty();
    if (!d.sameSize) return d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            // A pixel is judged by its worst channel, alpha included, and counted once:
            // differences of 3, 30, 0 and 0 give 30. The limit itself still passes, so with
            // perPixel 24 a difference of 24 is accepted and 25 is not.
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
            d.largest = std::max(d.largest, worst);
            if (worst > t.perPixel) ++d.differing;
        }
    d.share = static_cast<double>(d.differing) / (static_cast<double>(a.width) * a.height);
    return d;
}

::testing::AssertionResult matchesGolden(const render::Image& actual, const std::string& name,
                                         const ImageTolerance& tolerance) {
    const std::string golden = std::string(GRITLINE_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    std::string error;
    const char* update = std::getenv("GRITLINE_UPDATE_GOLDEN");
    // Just the exact value "1" rewrites the golden file; with "0" or "true" the images are
    // compared as usual.
    if (update && std::string(update) == "1") {
        if (!render::writePng(golden, actual, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess() << "golden image " << golden << " written";
    }
    render::Image expected;
    if (!render::readPng(golden, expected, error))
        return ::testing::AssertionFailure()
               << error << " (run with GRITLINE_UPDATE_GOLDEN=1 to create it)";
    ImageDiff d = compareImages(actual, expected, tolerance);
    // With the default share of 0.001, a 320 x 240 frame of 76,800 pixels passes with 76 differing
    // pixels and fails with 77.
    if (d.sameSize && d.share <= tolerance.maxShare) return ::testing::AssertionSuccess();
    const std::string dump = name + ".actual.png";
    render::writePng(dump, actual, error);
    auto failure = ::testing::AssertionFailure();
    if (!d.sameSize)
        return failure << "size " << actual.width << "x" << actual.height << " differs from golden "
                       << expected.width << "x" << expected.height << "; actual written to "
                       << dump;
    return failure << d.differing << " pixels (" << d.share * 100 << "%) differ by more than "
                   << tolerance.perPixel << " (largest " << d.largest << "); allowed "
                   << tolerance.maxShare * 100 << "%; actual written to " << dump;
}

render::Image crop(const render::Image& image, int x, int y, int w, int h) {
    render::Image out;
    // The corner is clamped before the size, so the room left for the size cannot be negative, as
    // std::clamp requires. In an image 100 wide, x = 90 and w = 30 give a crop 10 wide.
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    out.width = std::clamp(w, 0, image.width - x);
    out.height = std::clamp(h, 0, image.height - y);
    for (int row = 0; row < out.height; ++row) {
        // Copied row by row, since the rows of a narrower crop do not lie next to each other in
        // the source. A pixel takes 4 bytes.
        const uint8_t* p = image.at(x, y + row);
        out.pixels.insert(out.pixels.end(), p, p + static_cast<size_t>(out.width) * 4);
    }
    return out;
}

::testing::AssertionResult cropsMatchGolden(const render::Image& actual, const std::string& name,
                                            const std::vector<GoldenCrop>& crops,
                                            const ImageTolerance& tolerance) {
    const std::string golden = std::string(GRITLINE_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    render::Image expected;
    std::string error;
    if (!render::readPng(golden, expected, error)) return ::testing::AssertionFailure() << error;
    // Checked on the whole frames first: in frames of different sizes the same coordinates need
    // not show the same feature.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size differs from golden " << name;
    std::string failed;
    for (const GoldenCrop& c : crops) {
        const ImageDiff d = compareImages(crop(actual, c.x, c.y, c.width, c.height),
                                          crop(expected, c.x, c.y, c.width, c.height), tolerance);
        // A crop with no pixels left after clipping fails too, because compareImages does not
        // report empty images as the same size. Failures are collected, so one run names every
        // feature that is off.
        if (!d.sameSize || d.share > tolerance.maxShare)
            failed += "\n  " + c.feature + ": " + std::to_string(d.differing) + " of " +
                      std::to_string(c.width * c.height) + " pixels differ (largest " +
                      std::to_string(d.largest) + ")";
    }
    if (failed.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": features unlike the golden image:" << failed;
}

::testing::AssertionResult regionMatchesGolden(const render::Image& actual, const std::string& name,
                                               int x, int y, int w, int h,
                                               const ImageTolerance& tolerance) {
    const std::string at = std::to_string(x) + "," + std::to_string(y) + " (" + std::to_string(w) +
                           "x" + std::to_string(h) + ")";
    // The caller's tolerance is passed on, so the default here is the strict 0.001 and not the
    // 0.02 of cropsMatchGolden: in a 40 x 20 region of 800 pixels, one differing pixel already
    // fails.
    return cropsMatchGolden(actual, name, {{at, x, y, w, h}}, tolerance);
}

bool hasDetail(const render::Image& image, int minDistinct) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        // Red, green and blue are packed into one number, so 255, 128, 0 becomes 0xFF8000; alpha
        // is left out, and pixels that differ in alpha alone count as one colour. The loop stops
        // as soon as enough colours are found, which keeps the set small.
        colours.insert(uint32_t(image.pixels[i]) << 16 | uint32_t(image.pixels[i + 1]) << 8 |
                       image.pixels[i + 2]);
        if (static_cast<int>(colours.size()) >= minDistinct) return true;
    }
    return false;
}

}  // namespace grit::test
