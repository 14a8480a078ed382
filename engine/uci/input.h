// Standard input for UCI mode: lines gathered in one fixed buffer from the
// raw bytes of standard input, so that input can be looked at while the
// engine searches without ever blocking the search (engine/core/platform.h
// says how each system tells whether input is waiting). Lines that arrive
// during a search and are not for it stay in the buffer, in order, for
// afterwards.
//
// The buffer holds 32 KiB: a `position` line with every move the game record
// can hold (2,000 plies of at most six characters) fits with room to spare.
// A line that does not fit at all is dropped with an `info string` line.
#pragma once

#include <array>
#include <cstddef>

inline constexpr std::size_t UCI_INPUT_SIZE = 32768;

class UciInput {
public:
    // Reads what standard input has now; never waits.
    void readAvailable();
    // Waits until standard input has something (or ends), then reads it.
    void readBlocking();
    // True once standard input has ended.
    bool closed() const { return closed_; }

    // The first complete line, removed from the buffer: without its line
    // end, in a buffer of its own that the caller may write into, valid
    // until the next call. At the end of input an unfinished last line counts
    // as complete. Null when there is none.
    char* takeLine();

    // Calls `handle(line)` for each complete line that arrived since the last
    // rewind, oldest first; a line for which it returns true is removed, the
    // others stay for takeLine. The line passed is a NUL-terminated copy.
    template <typename Handler>
    void scanNewLines(Handler handle);
    // The next scan starts again at the first buffered line.
    void rewindScan() { scanned_ = 0; }

private:
    void readInto(bool wait);
    void dropBufferedInput();
    std::size_t findLineEnd(std::size_t from) const;
    void copyLine(std::size_t begin, std::size_t end);
    void removeBytes(std::size_t begin, std::size_t end);

    std::array<char, UCI_INPUT_SIZE> data_{};
    std::array<char, UCI_INPUT_SIZE + 1> line_{};
    std::size_t length_ = 0;
    std::size_t scanned_ = 0;  // bytes of complete lines already offered to a scan
    bool closed_ = false;
    bool skippingLongLine_ = false;  // the rest of an overlong line is still coming
};

template <typename Handler>
void UciInput::scanNewLines(Handler handle) {
    for (;;) {
        const std::size_t end = findLineEnd(scanned_);
        if (end == length_) return;
        copyLine(scanned_, end);
        if (handle(line_.data())) {
            removeBytes(scanned_, end + 1);
        } else {
            scanned_ = end + 1;
        }
    }
}
