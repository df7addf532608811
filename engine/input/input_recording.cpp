// Writing and reading input recordings.
#include "engine/input/input_recording.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/core/files.h"

namespace grit::input {

namespace {

// Writes input events and frame times to a line-based text file and parses such a file back into
// frames. The recorder goes open, then frame once per frame, then close, which adds the end line
// with the frame count; a write that fails in between is remembered in failed_ and reported by
// close. The replay parses the whole text before it hands out a frame, and next then walks the
// frames in order. Writer and parser share kMagic, kVersion and kTypeNames, so a change to the
// line format must be made on both sides.
constexpr const char* kMagic = "gritline-input-recording";
constexpr int kVersion = 1;
// Bounds the count a frame line may claim, and so the memory reserved before its event lines have
// been read.
constexpr size_t kMaxEventsPerFrame = 100000;

// Indexed by EventType value, so the order must follow the enum; the assert below checks only the
// length.
const char* const kTypeNames[] = {"keydown",   "keyup",     "mousemove", "mousedown", "mouseup",
                                  "wheel",     "touchdown", "touchmove", "touchup",   "touchcancel",
                                  "paddown",   "padup",     "padaxis",   "text",      "focusgained",
                                  "focuslost", "resize",    "quit"};
static_assert(std::size(kTypeNames) == static_cast<size_t>(EventType::Count));

// Two hex digits per byte, so text with spaces or line breaks stays one word on the event line:
// "Hi" becomes 4869. Empty text becomes a dash, because an empty field would leave the line one
// word short.
std::string textHex(const char* t) {
    size_t n = strnlen(t, 15);
    if (n == 0) return "-";
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, since a negative char would give a negative index after the shift.
        auto c = static_cast<unsigned char>(t[i]);
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

bool parseTextHex(const std::string& s, char (&out)[16]) {
    std::memset(out, 0, sizeof(out));
    if (s == "-") return true;
    // At most 15 bytes, so the last byte of out stays zero as the terminator.
    if (s.size() % 2 || s.size() / 2 > 15) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        char* end = nullptr;
        std::string byte = s.substr(i, 2);
        long v = std::strtol(byte.c_str(), &end, 16);
        // A zero byte would end the text early, and textHex cannot produce one.
        if (*end || v == 0) return false;
        out[i / 2] = static_cast<char>(v);
    }
    return true;
}

bool parseFloat(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // Trailing characters, out-of-range values, infinities and NaN are refused. strtod also reads
    // the hex floats that %a writes.
    return *end == 0 && errno == 0 && std::isfinite(out);
}

bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return *end == 0 && errno == 0;
}

// Exclusive upper bound for an event's code. Types not listed get 1, so only code 0 passes for
// them.
uint16_t codeLimit(EventType t) {
    switch (t) {
        case EventType::KeyDown:
        case EventType::KeyUp:
            return kKeyCount;
        case EventType::MouseDown:
        case EventType::MouseUp:
            return kMouseButtonCount;
        case EventType::PadButtonDown:
        case EventType::PadButtonUp:
            return kPadButtonCount;
        case EventType::PadAxisMotion:
            return kPadAxisCount;
        default:
            return 1;
    }
}

}  // namespace

InputRecorder::~InputRecorder() {
    close();
}

bool InputRecorder::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write input recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    frames_ = 0;
    // Assigned rather than or-ed, so a failure in an earlier recording does not carry over.
    failed_ = std::fprintf(file_, "%s %d\n", kMagic, kVersion) < 0;
    return true;
}

void InputRecorder::frame(std::span<const InputEvent> events, double dt) {
    if (!file_) return;
    bool ok = std::fprintf(file_, "frame %a %zu\n", dt, events.size()) >= 0;
    for (const InputEvent& e : events) {
        // Once a write fails, ok short-circuits the remaining writes of this frame. %a prints the
        // exact binary value, so the replay gets the same floats back.
        ok = ok && std::fprintf(file_, "e %s %u %d %a %a %a %a %a %s\n",
                                kTypeNames[static_cast<size_t>(e.type)], unsigned(e.code), e.id,
                                double(e.x), double(e.y), double(e.dx), double(e.dy),
                                double(e.value), textHex(e.text).c_str()) >= 0;
    }
    // Flushed per frame, so a crash still leaves the frames before it on disk.
    ok = ok && std::fflush(file_) == 0;
    failed_ = failed_ || !ok;
    ++frames_;
}

bool InputRecorder::close(std::string* error) {
    if (!file_) return !failed_;
    bool ok = std::fprintf(file_, "end %lld\n", static_cast<long long>(frames_)) >= 0;
    // fclose comes first in the chain so that the file is closed even when a write failed; it can
    // fail itself, as it flushes buffered output.
    ok = std::fclose(file_) == 0 && ok && !failed_;
    file_ = nullptr;
    if (!ok && error) *error = "writing input recording " + path_ + " failed";
    return ok;
}

bool InputReplay::load(const std::string& path, std::string& error) {
    std::optional<std::string> text = files::readFile(path, files::FileKind::Recording, &error);
    if (!text) {
        error = "cannot read input recording " + error;
        return false;
    }
    return loadText(*text, path, error);
}

bool InputReplay::loadText(const std::string& text, const std::string& name, std::string& error) {
    frames_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Drops the frames read so far, so a failed parse leaves nothing to play.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        frames_.clear();
        return false;
    };
    auto words = [](const std::string& l) {
        std::vector<std::string> w;
        std::istringstream ls(l);
        std::string t;
        while (ls >> t)
            w.push_back(t);
        return w;
    };

    ++lineNo;
    if (!std::getline(in, line)) return fail("empty file, not an input recording");
    auto head = words(line);
    if (head.size() != 2 || head[0] != kMagic) return fail("not an input recording");
    long long version = 0;
    if (!parseInt(head[1], version) || version != kVersion)
        return fail("unsupported recording version " + head[1] + " (this build reads " +
                    std::to_string(kVersion) + ")");

    size_t expected = 0;  // events still due in the current frame
    bool ended = false;
    while (std::getline(in, line)) {
        ++lineNo;
        auto w = words(line);
        if (w.empty()) continue;
        if (ended) return fail("text after the end line");
        if (w[0] == "frame") {
            if (expected)
                return fail("frame " + std::to_string(frames_.size()) + " is missing events");
            double dt = 0;
            long long count = 0;
            if (w.size() != 3 || !parseFloat(w[1], dt) || dt < 0 || !parseInt(w[2], count) ||
                count < 0 || static_cast<size_t>(count) > kMaxEventsPerFrame)
                return fail("bad frame line");
            frames_.push_back({dt, {}});
            frames_.back().events.reserve(static_cast<size_t>(count));
            expected = static_cast<size_t>(count);
        } else if (w[0] == "e") {
            // expected is non-zero only after a frame line, so this check also guarantees that
            // frames_.back() exists below.
            if (!expected) return fail("event outside a frame");
            // The letter e plus nine fields, matching the writer's format string.
            if (w.size() != 10) return fail("bad event line");
            InputEvent e;
            int type = -1;
            for (size_t i = 0; i < std::size(kTypeNames); ++i)
                if (w[1] == kTypeNames[i]) type = static_cast<int>(i);
            if (type < 0) return fail("unknown event type \"" + w[1] + "\"");
            e.type = static_cast<EventType>(type);
            long long code = 0, id = 0;
            double f[5];
            if (!parseInt(w[2], code) || code < 0 || code >= codeLimit(e.type))
                return fail("bad event code");
            if (!parseInt(w[3], id) || id < INT32_MIN || id > INT32_MAX)
                return fail("bad touch id");
            // Event values are floats: a number beyond their range would replay as infinite.
            for (int i = 0; i < 5; ++i)
                if (!parseFloat(w[4 + static_cast<size_t>(i)], f[i]) ||
                    std::abs(f[i]) > std::numeric_limits<float>::max())
                    return fail("bad number");
            if (!parseTextHex(w[9], e.text)) return fail("bad text");
            e.code = static_cast<uint16_t>(code);
            e.id = static_cast<int32_t>(id);
            e.x = static_cast<float>(f[0]);
            e.y = static_cast<float>(f[1]);
            e.dx = static_cast<float>(f[2]);
            e.dy = static_cast<float>(f[3]);
            e.value = static_cast<float>(f[4]);
            frames_.back().events.push_back(e);
            --expected;
        } else if (w[0] == "end") {
            long long count = 0;
            if (w.size() != 2 || !parseInt(w[1], count)) return fail("bad end line");
            if (expected)
                return fail("frame " + std::to_string(frames_.size() - 1) + " is missing events");
            // A negative count turns into a huge size_t here and cannot match.
            if (static_cast<size_t>(count) != frames_.size())
                return fail("end line counts " + w[1] + " frames, the file holds " +
                            std::to_string(frames_.size()));
            ended = true;
        } else {
            return fail("unknown line \"" + w[0] + "\"");
        }
    }
    if (!ended) return fail("truncated recording: no end line");
    // text is not empty here, or the first getline would have failed. The writer ends each line
    // with a newline, so a missing one means a cut file.
    if (text.back() != '\n') return fail("truncated recording: the last line is cut short");
    return true;
}

bool InputReplay::next(const RecordedFrame*& out) {
    if (next_ >= frames_.size()) return false;
    // The pointer refers into frames_, so it must not be used after another load.
    out = &frames_[next_++];
    return true;
}

}  // namespace grit::input
