#include "engine/uci/input.h"

#include <cstdio>
#include <cstring>

#include "engine/core/platform.h"

void UciInput::readAvailable() { readInto(false); }

void UciInput::readBlocking() { readInto(true); }

void UciInput::readInto(bool wait) {
    if (closed_ || (!wait && !standardInputWaiting())) return;
    if (length_ == data_.size()) dropBufferedInput();
    const std::size_t count = readStandardInput(data_.data() + length_, data_.size() - length_);
    if (count == 0) {
        closed_ = true;
        return;
    }
    const std::size_t oldLength = length_;
    length_ += count;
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
