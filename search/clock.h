// A stop-watch counting centiseconds of the engine's own thinking time. The
// engine runs it during its turns; the searcher reads it to stop in time.
#pragma once

#include <cstdint>

class Clock {
public:
    void start() {
        if (running_) return;
        running_ = true;
        started_ = now();
    }
    void stop() {
        if (!running_) return;
        running_ = false;
        accumulated_ += now() - started_;
    }
    // Centiseconds counted so far, including the current spell.
    std::uint32_t read() const { return running_ ? accumulated_ + (now() - started_) : accumulated_; }
    void reset() {
        running_ = false;
        accumulated_ = 0;
        started_ = 0;
    }
    bool running() const { return running_; }

    // Wall-clock time stamp in centiseconds; only differences are used, in
    // unsigned 32-bit arithmetic, so the wrap-around does no harm.
    static std::uint32_t now();

private:
    bool running_ = false;
    std::uint32_t accumulated_ = 0;
    std::uint32_t started_ = 0;
};
