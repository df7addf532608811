// The executable's frame loop: events or a replay in, a step with the frame time, a swap.
#include "engine/platform/app_loop.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/platform/display.h"
#include "engine/platform/window.h"

namespace grit {

namespace {

using Clock = std::chrono::steady_clock;

// Window-level keys: fullscreen on F11 or Alt+Enter. Returns true when asked to quit.
bool handleWindowEvents(const std::vector<input::InputEvent>& events, Window* window, bool& alt,
                        bool& focused) {
    using input::EventType;
    using input::Key;
    bool quit = false;
    for (const auto& e : events) {
        // The code is read as a key for every event type, but only the KeyDown and KeyUp cases use
        // it.
        const auto key = static_cast<Key>(e.code);
        switch (e.type) {
            case EventType::KeyDown:
                // Alt is tracked through the events in order and kept by the caller between
                // frames, so Alt pressed in one frame and Enter in a later one still toggles.
                if (key == Key::LeftAlt || key == Key::RightAlt) alt = true;
                if (window &&
                    (key == Key::F11 || ((key == Key::Return || key == Key::KeypadEnter) && alt)))
                    window->toggleFullscreen();
                break;
            case EventType::KeyUp:
                if (key == Key::LeftAlt || key == Key::RightAlt) alt = false;
                break;
            case EventType::FocusLost:
                focused = false;
                // The release of a held Alt may never arrive once another window has the focus,
                // and a stale flag would turn a later plain Enter into a toggle.
                alt = false;
                break;
            case EventType::FocusGained:
                focused = true;
                break;
            case EventType::Quit:
                quit = true;
                break;
            default:
                break;
        }
    }
    return quit;
}

}  // namespace

AppLoopResult runAppLoop(Engine& engine, Window* window, input::InputSystem* input,
                         const AppLoopOptions& options) {
    AppLoopResult result;
    int64_t total = options.frames;
    // With a replay the shorter of the two limits wins: 100 frames asked and 60 recorded give 60,
    // and 0 asked also gives 60.
    if (options.replay) {
        const auto recorded = static_cast<int64_t>(options.replay->frameCount());
        total = total > 0 ? std::min(total, recorded) : recorded;
    }
    std::vector<input::InputEvent> events, live;
    events.reserve(256);
    live.reserve(256);
    bool closed = false;
    bool alt = false;
    bool focused = true;
    auto last = Clock::now();
    bool first = true;
    const auto capPeriod = options.fpsCap > 0
                               ? std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(1.0 / options.fpsCap))
                               : Clock::duration::zero();

    while (total <= 0 || result.frames < total) {
        const auto frameStart = Clock::now();
        events.clear();
        double dt = options.headlessFrameTime;
        if (options.replay) {
            const input::RecordedFrame* f = nullptr;
            // Ends an empty recording too, where total is 0 and the loop condition alone would run
            // on.
            if (!options.replay->next(f)) break;
            events = f->events;
            dt = f->dt;
            if (window) {
                // Live events are dropped, but pumping them keeps the window alive and closable.
                live.clear();
                window->pollEvents(live);
                for (const auto& e : live)
                    if (e.type == input::EventType::Quit) closed = true;
            }
        } else if (window) {
            if (first) {
                // The input state learns the drawable size on the first frame, not at the
                // first resize.
                input::InputEvent size = input::InputEvent::of(input::EventType::Resize);
                size.x = static_cast<float>(window->width());
                size.y = static_cast<float>(window->height());
                events.push_back(size);
            }
            window->pollEvents(events);
            // No earlier frame exists to measure the first one against, so it gets a nominal 1/60
            // s.
            dt = first ? 1.0 / 60.0 : std::chrono::duration<double>(frameStart - last).count();
        }
        // Set before the pause check, so paused rounds move it as well and the first step after a
        // pause sees about one round, not the whole pause.
        last = frameStart;
        first = false;

        // During a replay the window is withheld, so recorded F11 or Alt+Enter presses do not
        // toggle the real one.
        const bool quit =
            handleWindowEvents(events, options.replay ? nullptr : window, alt, focused);
        // A quit gets past the pause, since the exit test comes after the step.
        if (options.pauseOnFocusLoss && !focused && !quit && !options.replay) {
            // Paused: keep the window responsive, step nothing, and let no time pile up.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (window) window->swap();
            continue;
        }
        // Recorded before the step, with the same events and dt that the step gets, including the
        // size event added on the first frame.
        if (options.recorder) options.recorder->frame(events, dt);
        if (input) input->queue(events);
        // With a total of 3 the flag is true when result.frames is 2; without a total it stays
        // false.
        if (options.beforeFrame)
            options.beforeFrame(result.frames, total > 0 && result.frames + 1 == total);
        engine.step(dt);
        ++result.frames;
        if (window) window->swap();
        // Tested after the step, so the frame that carries the quit is still run and counted.
        if (quit || closed || engine.quitRequested()) {
            result.quitRequested = true;
            break;
        }
        if (options.replay || !window) continue;
        // The tighter of --fps and the game's own target frame rate.
        Clock::duration period = capPeriod;
        if (const auto* d = engine.service<Display>(); d && d->targetFrameRate() > 0) {
            const auto game = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / d->targetFrameRate()));
            // The longer period is the lower rate: a cap of 60 (16.7 ms) and a game target of 30
            // (33.3 ms) give 33.3 ms.
            period = std::max(period, game);
        }
        // Counted from the frame's start, so time spent in the step and the swap is part of the
        // period and a slow frame does not sleep.
        if (period > Clock::duration::zero()) std::this_thread::sleep_until(frameStart + period);
    }
    return result;
}

}  // namespace grit
