#include "engine/uci/input.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int STANDARD_INPUT = 0;
constexpr int WAIT_FOREVER = -1;
constexpr int NO_WAIT = 0;

// True when standard input has something to read (or has ended).
bool inputReady(int timeout) {
    pollfd descriptor{STANDARD_INPUT, POLLIN, 0};
    for (;;) {
        const int ready = poll(&descriptor, 1, timeout);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return true;  // let read() report the failure
    }
}

}  // namespace

void UciInput::readAvailable() { readInto(false); }

void UciInput::readBlocking() { readInto(true); }

void UciInput::readInto(bool wait) {
    if (closed_ || !inputReady(wait ? WAIT_FOREVER : NO_WAIT)) return;
    if (length_ == data_.size()) dropBufferedInput();
    ssize_t count = 0;
    do {
        count = read(STANDARD_INPUT, data_.data() + length_, data_.size() - length_);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        closed_ = true;
        return;
    }
    const std::size_t oldLength = length_;
    length_ += static_cast<std::size_t>(count);
    if (!skippingLongLine_) return;
    // The rest of an overlong line ends at its first line feed.
    const std::size_t end = findLineEnd(oldLength);
    if (end == length_) {
        length_ = oldLength;
        return;
    }
    removeBytes(oldLength, end + 1);
    skippingLongLine_ = false;
}

// A full buffer: either one line longer than the buffer or more waiting lines
// than it holds. Neither can be served; everything buffered is dropped.
void UciInput::dropBufferedInput() {
    skippingLongLine_ = data_[length_ - 1] != '\n';
    length_ = 0;
    scanned_ = 0;
    std::printf("info string input line too long or too many waiting lines; dropped\n");
    std::fflush(stdout);
}

std::size_t UciInput::findLineEnd(std::size_t from) const {
    const void* found = std::memchr(data_.data() + from, '\n', length_ - from);
    return found == nullptr ? length_ : static_cast<std::size_t>(static_cast<const char*>(found) - data_.data());
}

void UciInput::copyLine(std::size_t begin, std::size_t end) {
    std::size_t length = end - begin;
    std::memcpy(line_.data(), data_.data() + begin, length);
    // A line ended by CR LF reads like any other.
    if (length > 0 && line_[length - 1] == '\r') --length;
    line_[length] = '\0';
}

void UciInput::removeBytes(std::size_t begin, std::size_t end) {
    std::memmove(data_.data() + begin, data_.data() + end, length_ - end);
    length_ -= end - begin;
}

char* UciInput::takeLine() {
    std::size_t end = findLineEnd(0);
    if (end == length_) {
        if (!closed_ || length_ == 0) return nullptr;
        // The last line of the input, without a line feed.
        copyLine(0, length_);
        length_ = 0;
        scanned_ = 0;
        return line_.data();
    }
    copyLine(0, end);
    removeBytes(0, end + 1);
    scanned_ = scanned_ > end + 1 ? scanned_ - (end + 1) : 0;
    return line_.data();
}
