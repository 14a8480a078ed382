// A stop-watch counting centiseconds of the engine's own thinking time. The
// engine runs it during its turns; the searcher reads it to stop in time.
#pragma once

#include <cstdint>

class Clock {
public:
    // Centiseconds from an arbitrary fixed origin. Only differences between
    // readings are used, in unsigned 32-bit arithmetic, so the wrap-around
    // does no harm.
    using TimeSource = std::uint32_t (*)();

    // The machine's steady clock, which setting the time of day does not move.
    static std::uint32_t steadyCentiseconds();

    // Tests inject a scripted source.
    explicit Clock(TimeSource now = steadyCentiseconds) : now_(now) {}

    void start() {
        if (running_) return;
        running_ = true;
        last_ = now_();
    }
    void stop() {
        if (!running_) return;
        advance();
        running_ = false;
    }
    // Centiseconds counted so far, including the current spell.
    std::uint32_t read() const {
        if (running_) advance();
        return counted_;
    }
    void reset() {
        running_ = false;
        counted_ = 0;
        last_ = 0;
    }
    bool running() const { return running_; }

private:
    // Counts the time since the last reading. A source that steps back (a
    // wall clock set back) counts nothing for the step, rather than a
    // wrapped-around difference of years that would end a search at once.
    void advance() const {
        const std::uint32_t now = now_();
        const auto step = static_cast<std::int32_t>(now - last_);
        if (step > 0) counted_ += static_cast<std::uint32_t>(step);
        last_ = now;
    }

    TimeSource now_;
    bool running_ = false;
    // Readings update the count, so that each step is counted once.
    mutable std::uint32_t counted_ = 0;
    mutable std::uint32_t last_ = 0;
};
