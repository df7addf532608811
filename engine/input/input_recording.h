#pragma once
// Recorded input: every frame's platform events and real frame time, in a versioned text file.
// Replaying feeds the same events with the same frame times, so the run repeats exactly.
//
//     gritline-input-recording 1
//     frame <dt as C hex float> <event count>
//     e <type> <code> <id> <x> <y> <dx> <dy> <value> <text as hex or ->
//     ...
//     end <frame count>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/input/input_event.h"

namespace grit::input {

class InputRecorder {
  public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (truncates) the file; false with `error` set when it cannot.
    bool open(const std::string& path, std::string& error);
    /// One frame: its events and its real frame time.
    void frame(std::span<const InputEvent> events, double dt);
    /// Writes the end line; false when anything failed to write.
    bool close(std::string* error = nullptr);
    bool isOpen() const { return file_ != nullptr; }
    int64_t frames() const { return frames_; }

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int64_t frames_ = 0;
    bool failed_ = false;
};

struct RecordedFrame {
    double dt = 0;
    std::vector<InputEvent> events;
};

class InputReplay {
  public:
    /// Reads and validates the whole file. On error returns false with `error` as
    /// "<file>:<line>: <what>"; a foreign, newer or truncated file is an error.
    bool load(const std::string& path, std::string& error);
    bool loadText(const std::string& text, const std::string& name, std::string& error);

    size_t frameCount() const { return frames_.size(); }
    const RecordedFrame& frame(size_t i) const { return frames_[i]; }
    /// Next frame in order; false when all were played.
    bool next(const RecordedFrame*& out);
    size_t position() const { return next_; }

  private:
    std::vector<RecordedFrame> frames_;
    size_t next_ = 0;
};

}  // namespace grit::input
