#pragma once
// Injectable wall clock and internet reachability, so tests control dates and connectivity.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace grit {

/// Local date and time to the second.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class WallClock {
  public:
    virtual ~WallClock() = default;
    /// Seconds since the Unix epoch.
    virtual int64_t nowSeconds() const = 0;
};

class SystemWallClock final : public WallClock {
  public:
    int64_t nowSeconds() const override;
};

class FakeWallClock final : public WallClock {
  public:
    explicit FakeWallClock(int64_t start = 1767225600) : now_(start) {}  // 2026-01-01 00:00 UTC
    int64_t nowSeconds() const override { return now_; }
    void set(int64_t s) {
        now_ = s;
        fraction_ = 0;
    }
    /// Fractions add up, so advancing by each frame's time moves the clock.
    void advance(double seconds) {
        fraction_ += seconds;
        const double whole = std::floor(fraction_);
        now_ += static_cast<int64_t>(whole);
        fraction_ -= whole;
    }

  private:
    int64_t now_;
    double fraction_ = 0;  // seconds past now_, in [0, 1)
};

/// "YYYY-MM-DD HH:MM:SS" in local time, independent of locale.
std::string formatLocalDateTime(int64_t epochSeconds);
/// Parses that form back (local time); nullopt for anything else.
std::optional<int64_t> parseLocalDateTime(const std::string& text);

/// "YYYY-MM-DDTHH:MM:SSZ" (ISO 8601, UTC): the same on every device, locale and zone, so text
/// stored by one run always reads back in another.
std::string formatUtcDateTime(int64_t epochSeconds);
/// Parses exactly that form; nullopt for anything else.
std::optional<int64_t> parseUtcDateTime(const std::string& text);

enum class Reachability : int32_t { NotReachable = 0, CarrierData = 1, LocalArea = 2 };

class ReachabilitySource {
  public:
    virtual ~ReachabilitySource() = default;
    virtual Reachability current() const = 0;
};

/// Desktop answer: a network interface other than loopback is up (no traffic is sent).
class SystemReachability final : public ReachabilitySource {
  public:
    Reachability current() const override;
};

class FakeReachability final : public ReachabilitySource {
  public:
    explicit FakeReachability(Reachability r = Reachability::LocalArea) : value_(r) {}
    Reachability current() const override { return value_; }
    void set(Reachability r) { value_ = r; }

  private:
    Reachability value_;
};

}  // namespace grit
