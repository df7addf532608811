/*
 * Checks that times in seconds since 1970 turn into local and UTC text and back, that malformed
 * text is refused, and that the clocks and the reachability source behave. Local results depend on
 * the TZ variable, which is shared by the whole process, so the fixture saves it, sets a zone for
 * each test and puts the old state back. The fake clock needs no zone and is tested by stepping it
 * by hand. The system sources can only be held to loose bounds.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace grit;

namespace {

// Runs each test in a given zone (UTC unless a test says otherwise) and restores the old one.
class LocalTime : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copies the text before useZone() changes the variable, since the pointer from getenv may
        // not survive a setenv.
        if (const char* tz = std::getenv("TZ")) oldZone_ = tz;
        useZone("UTC");
    }
    void TearDown() override {
        // A variable that was unset must be removed again, because an empty TZ is not the same as
        // none.
        if (oldZone_)
            setenv("TZ", oldZone_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again. Without this the local time functions may go on using
        // the zone they loaded earlier.
        tzset();
    }

  private:
    // Empty when TZ was not set before the test.
    std::optional<std::string> oldZone_;
};

TEST_F(LocalTime, FormatsAndParsesBackExactly) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // Covers the epoch, a leap day in a century year that 400 divides, a time beyond the signed
    // 32-bit range and one before 1970.
    const Case cases[] = {
        {0, "1970-01-01 00:00:00"},         {1767225600, "2026-01-01 00:00:00"},
        {951825600, "2000-02-29 12:00:00"}, {4102444799, "2099-12-31 23:59:59"},
        {-1, "1969-12-31 23:59:59"},  // -1 is a time, not mktime's error value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatLocalDateTime(c.seconds), c.text);
        EXPECT_EQ(parseLocalDateTime(c.text), c.seconds) << c.text;
    }
}

TEST_F(LocalTime, RejectsAnythingButTheExactForm) {
    // Several entries have the right length of 19 characters but a wrong one among them. The entry
    // with the embedded zero gives its length of 24 explicitly; otherwise the string would end
    // after the valid part and parse.
    const std::string bad[] = {
        "",
        "2026-01-01",
        "2026-01-01 00:00:00 ",
        " 2026-01-01 00:00:00",
        "2026-01-01 00:00:00Z",
        std::string("2026-01-01 00:00:00\0junk", 24),
        "2026-01-01T00:00:00",
        "2026/01/01 00:00:00",
        "2026-1-01 00:00:00 ",
        "+026-01-01 00:00:00",
        "2026-01-0a 00:00:00",
        "2026-00-10 00:00:00",
        "2026-13-01 00:00:00",
        "2026-01-00 00:00:00",
        "2026-02-29 00:00:00",  // not a leap year
        "2100-02-29 00:00:00",  // century, not a leap year
        "2026-04-31 00:00:00",
        "2026-01-01 24:00:00",
        "2026-01-01 00:60:00",
        "2026-01-01 00:00:60",
        "0000-01-01 00:00:00",
        "\xef\xbc\x92"
        "026-01-01 00:00",  // a full-width digit
    };
    for (const std::string& text : bad)
        EXPECT_EQ(parseLocalDateTime(text), std::nullopt) << text;
    // A real leap day shows that the refusals above come from the year and not from a ban on 29
    // February.
    EXPECT_EQ(parseLocalDateTime("2024-02-29 23:59:59"), 1709251199) << "leap day";
}

TEST_F(LocalTime, FollowsTheZoneIncludingSummerTime) {
    useZone("CET-1CEST,M3.5.0,M10.5.0/3");  // a rule string, so no zone database is needed
    EXPECT_EQ(formatLocalDateTime(1767225600), "2026-01-01 01:00:00");
    EXPECT_EQ(parseLocalDateTime("2026-01-01 01:00:00"), 1767225600);
    EXPECT_EQ(parseLocalDateTime("2026-07-01 12:00:00"), 1782900000) << "10:00 UTC in summer";
    EXPECT_EQ(formatLocalDateTime(1782900000), "2026-07-01 12:00:00");
    // 02:30 on the spring-forward night does not exist locally; it still names an instant
    // next to the gap rather than failing.
    auto skipped = parseLocalDateTime("2026-03-29 02:30:00");
    ASSERT_TRUE(skipped.has_value());
    // Read with the winter offset, 02:30 is 01:30 UTC, the value used here. Read with the summer
    // offset it is one hour earlier, so the tolerance of 3600 s accepts either reading.
    EXPECT_NEAR(static_cast<double>(*skipped), 1774747800.0, 3600.0);
}

TEST_F(LocalTime, UtcTextIsTheSameInEveryZone) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1767225600, "2026-01-01T00:00:00Z"},
        {1709251199, "2024-02-29T23:59:59Z"},
        {-1, "1969-12-31T23:59:59Z"},
    };
    // One zone on UTC, one ahead of it and one behind, so a local offset leaking into the UTC
    // functions would show in at least one of them.
    for (const char* zone : {"UTC", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT"}) {
        useZone(zone);
        for (const Case& c : cases) {
            EXPECT_EQ(formatUtcDateTime(c.seconds), c.text) << zone;
            EXPECT_EQ(parseUtcDateTime(c.text), c.seconds) << zone << " " << c.text;
        }
    }
    const std::string bad[] = {
        "",
        "2026-01-01 00:00:00",  // the local form
        "2026-01-01T00:00:00",  // no zone
        "2026-01-01T00:00:00+01:00",
        "2026-01-01T00:00:00z",
        "2026-01-01T00:00:00Z ",
        "2026-02-29T00:00:00Z",
        "2026-01-01T24:00:00Z",
        "01/01/2026 00:00:00",
        std::string("2026-01-01T00:00:00Z\0", 21),
    };
    for (const std::string& text : bad)
        EXPECT_EQ(parseUtcDateTime(text), std::nullopt) << text;
}

// 1/64 is exact in binary, so 192 steps add up to 3 s without rounding error. A clock that dropped
// the fraction at each step would never leave 1000.
TEST(FakeWallClock, FrameSizedStepsAddUp) {
    FakeWallClock clock(1000);
    for (int i = 0; i < 64 * 3; ++i)
        clock.advance(1.0 / 64.0);
    EXPECT_EQ(clock.nowSeconds(), 1003);
    // Going back to 1002.5 reads as 1002, and the half second is kept, so the next half brings the
    // clock to 1003.
    clock.advance(-0.5);
    EXPECT_EQ(clock.nowSeconds(), 1002);
    clock.advance(0.5);
    EXPECT_EQ(clock.nowSeconds(), 1003);
    clock.set(50);
    clock.advance(0.75);
    EXPECT_EQ(clock.nowSeconds(), 50) << "set() drops the old fraction";
}

TEST(SystemSources, AnswerWithoutFaking) {
    // Read before the tested clock, so it is a lower bound. The 5 s above it allow for a slow
    // machine.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = SystemWallClock().nowSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
    const Reachability r = SystemReachability().current();
    // The answer depends on the machine running the test, so either value passes.
    EXPECT_TRUE(r == Reachability::NotReachable || r == Reachability::LocalArea);
}

}  // namespace
