// The log: console output by level and capture for tests.
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace grit {

namespace {
// The log is the process's one diagnostic channel, like stderr; capture stacks on top.
struct LogState {
    // Filters the console alone; captures receive lines below it as well.
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
    // Not owned: each LogCapture adds itself when constructed and takes itself out when destroyed.
    std::vector<LogCapture*> captures;
};
LogState& state() {
    // Built on first use, so a line logged while other files' static objects are being constructed
    // finds it ready.
    static LogState s;
    return s;
}
const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "[debug] ";
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    // Each capture gets its own copy, because text is only a view of the caller's characters.
    for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
    if (s.consoleEnabled && level >= s.consoleLevel) {
        // A string_view need not end in a NUL, so the length goes along as the precision, which
        // printf expects as an int.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
}
bool wanted(LogLevel level) {
    const LogState& s = state();
    // Must mirror the conditions in write(): a debug line is wanted at the default Info level only
    // while a capture is alive.
    return !s.captures.empty() || (s.consoleEnabled && level >= s.consoleLevel);
}
void debug(std::string_view text) { write(LogLevel::Debug, text); }
void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }
void setConsoleLevel(LogLevel level) { state().consoleLevel = level; }
void setConsoleEnabled(bool on) { state().consoleEnabled = on; }
}  // namespace log

LogCapture::LogCapture() { state().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& c = state().captures;
    // Removes by address and not from the end, so captures may be destroyed in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::contains(std::string_view needle) const { return count(needle) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view needle) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(needle) != std::string::npos;
    });
}

// Counts entries, not occurrences: one line holding the needle twice adds 1. An empty needle
// matches every entry.
int LogCapture::count(std::string_view needle) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.text.find(needle) != std::string::npos;
    }));
}

std::vector<std::string> LogCapture::texts(LogLevel minLevel) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.level >= minLevel) out.push_back(e.text);
    return out;
}

}  // namespace grit
