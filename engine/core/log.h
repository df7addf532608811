#pragma once
// The debug log: three levels, a console sink, and capture for tests.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace grit {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace log {
void debug(std::string_view text);
void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);
/// A line at `level` would go somewhere (the console or a capture): callers building a costly
/// line that is usually dropped (debug lines every frame) ask first.
bool wanted(LogLevel level);
/// Lowest level printed to the console (stderr); Info by default.
void setConsoleLevel(LogLevel level);
/// Console output on/off (tests switch it off while capturing).
void setConsoleEnabled(bool on);
}  // namespace log

/// Records every log line while alive; nests (the innermost capture sees them all too).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    /// True when some entry at `level` (or any level when omitted) contains `needle`.
    bool contains(std::string_view needle) const;
    bool contains(LogLevel level, std::string_view needle) const;
    /// Number of entries containing `needle`.
    int count(std::string_view needle) const;
    std::vector<std::string> texts(LogLevel minLevel = LogLevel::Debug) const;
    void clear() { entries_.clear(); }

private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<LogEntry> entries_;
};

}  // namespace grit
