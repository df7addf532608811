// The system wall clock and reachability sources.
#include "engine/platform/clock.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <ctime>

namespace grit {

int64_t SystemWallClock::nowSeconds() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

std::string formatLocalDateTime(int64_t epochSeconds) {
    const time_t t = static_cast<time_t>(epochSeconds);
    tm local{};
    if (!localtime_r(&t, &local)) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

namespace {

// Reads `count` ASCII digits at `pos`; -1 when any is not a digit.
int digits(const std::string& text, size_t pos, size_t count) {
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads the 19 characters "YYYY-MM-DD?HH:MM:SS" with `separator` between date and time into
// `out`; false when any field is malformed or out of range (leap years by the Gregorian rule).
bool parseFields(const std::string& text, char separator, tm& out) {
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != separator ||
        text[13] != ':' || text[16] != ':')
        return false;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2),
              second = digits(text, 17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    if (day > daysInMonth(year, month)) return false;
    out = tm{};
    out.tm_year = year - 1900;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = hour;
    out.tm_min = minute;
    out.tm_sec = second;
    return true;
}

}  // namespace

std::optional<int64_t> parseLocalDateTime(const std::string& text) {
    // Exactly "YYYY-MM-DD HH:MM:SS": fixed positions, so no locale and no trailing text.
    tm local{};
    if (text.size() != 19 || !parseFields(text, ' ', local)) return std::nullopt;
    local.tm_isdst = -1;  // let the zone rules decide summer time
    local.tm_wday = -1;   // mktime sets it on success; -1 is also a valid time_t
    const time_t t = mktime(&local);
    if (local.tm_wday < 0) return std::nullopt;
    // A time skipped by a summer-time change comes back moved by the zone's offset step.
    return static_cast<int64_t>(t);
}

std::string formatUtcDateTime(int64_t epochSeconds) {
    const time_t t = static_cast<time_t>(epochSeconds);
    tm utc{};
    if (!gmtime_r(&t, &utc) || utc.tm_year + 1900 < 1 || utc.tm_year + 1900 > 9999) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

std::optional<int64_t> parseUtcDateTime(const std::string& text) {
    tm utc{};
    if (text.size() != 20 || text[19] != 'Z' || !parseFields(text, 'T', utc)) return std::nullopt;
    return static_cast<int64_t>(timegm(&utc));
}

Reachability SystemReachability::current() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::NotReachable;
    Reachability result = Reachability::NotReachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            result = Reachability::LocalArea;
            break;
        }
        if (a->ifa_addr->sa_family == AF_INET6) {
            // A link-local address alone reaches no further than the cable.
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            if (!IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr)) {
                result = Reachability::LocalArea;
                break;
            }
        }
    }
    freeifaddrs(list);
    return result;
}

}  // namespace grit
