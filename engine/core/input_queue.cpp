/*
 * A background thread reads a byte source in chunks and appends them to a store shared under one
 * mutex, from which callers take whole lines or console-sized pieces. New bytes and the end of
 * input raise a news flag and wake the waiters; every removal wakes the reader in turn, since it
 * pauses while the store is full. The private helpers expect the caller to hold the mutex already.
 */
#include "engine/core/input_queue.h"

#include <cstring>

#include "engine/core/platform.h"

namespace {

constexpr char LINE_FEED = '\n';
constexpr char CARRIAGE_RETURN = '\r';
constexpr int NO_BYTE = -1;
// Taken bytes are cut from the front once they are this many and more than
// half of the store, so that taking lines costs no copy of the rest each time.
constexpr std::size_t COMPACT_THRESHOLD = 4096;

void readerLoop(const std::shared_ptr<InputQueue::Shared>& shared) {
    char chunk[INPUT_CHUNK_SIZE];
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            // The limit is tested before a read, so the store can pass it by up to one chunk:
            // 67,108,863 waiting bytes still allow 4,096 more.
            if (shared->waiting() >= MAX_WAITING_INPUT) {
                shared->heldBack = true;
                shared->news.store(true);
                shared->changed.notify_all();
                shared->changed.wait(lock, [&] { return shared->waiting() < MAX_WAITING_INPUT || shared->closing; });
            }
        }
        // Read without the mutex, or takers would block for as long as the source does.
        const std::size_t count = shared->source(chunk, sizeof chunk);
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (count == 0) {
            shared->ended = true;
        } else if (shared->closing) {
            // With the queue closing, emptying the store keeps the reader from pausing again, so
            // it reaches the end of the source.
            shared->bytes.clear();
            shared->begin = 0;
        } else {
            std::size_t from = 0;
            // While skipping, "ab\ncd" gives from = 3 and only "cd" is stored; a chunk without a
            // line feed is passed over whole and skipping goes on.
            if (shared->skippingLine) {
                const void* found = std::memchr(chunk, LINE_FEED, count);
                from = found == nullptr ? count : static_cast<std::size_t>(static_cast<const char*>(found) - chunk) + 1;
                shared->skippingLine = found == nullptr;
            }
            shared->bytes.append(chunk + from, count - from);
        }
        shared->news.store(true);
        shared->changed.notify_all();
        if (count == 0) return;
    }
}

}  // namespace

InputQueue::InputQueue(ByteSource source) : shared_(std::make_shared<Shared>()), news_(&shared_->news) {
    shared_->source = source != nullptr ? source : readStandardInput;
    shared_->sourceEndsByItself = source != nullptr || standardInputIsFile();
    shared_->bytes.reserve(INPUT_CHUNK_SIZE);
    scanLine_.reserve(INPUT_CHUNK_SIZE);
    // Started last, once the source is set. The thread holds its own shared_ptr copy, so the state
    // outlives the queue when the thread is detached.
    reader_ = std::thread(readerLoop, shared_);
}

InputQueue::~InputQueue() {
    bool join = false;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closing = true;
        join = shared_->ended || shared_->sourceEndsByItself;
    }
    shared_->changed.notify_all();
    if (join) {
        reader_.join();
    } else {
        reader_.detach();
    }
}

// Lines may still be waiting when this turns true.
bool InputQueue::ended() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->ended;
}

bool InputQueue::wasHeldBack() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    const bool heldBack = shared_->heldBack;
    shared_->heldBack = false;
    return heldBack;
}

// For "ab\ncd", from 0 gives 3; from 3 gives npos until the input ends, then 5. A result equal to
// `from` means nothing is left.
std::size_t InputQueue::lineEnd(std::size_t from) const {
    const std::string& bytes = shared_->bytes;
    const std::size_t feed = bytes.find(LINE_FEED, from);
    if (feed != std::string::npos) return feed + 1;
    return shared_->ended ? bytes.size() : std::string::npos;
}

void InputQueue::consume(std::size_t count) {
    Shared& s = *shared_;
    s.begin += count;
    // May shift the store, so offsets taken before the call are stale. With begin at 5,000 of
    // 9,000 bytes the front is cut; at 4,096 of 10,000 it stays.
    if (s.begin == s.bytes.size()) {
        s.bytes.clear();
        s.begin = 0;
    } else if (s.begin >= COMPACT_THRESHOLD && s.begin * 2 > s.bytes.size()) {
        s.bytes.erase(0, s.begin);
        s.begin = 0;
    }
    // The reader may wait for room.
    s.changed.notify_all();
}

std::size_t InputQueue::removeRange(std::size_t begin, std::size_t end) {
    if (begin == shared_->begin) {
        consume(end - begin);
        return shared_->begin;
    }
    shared_->bytes.erase(begin, end - begin);
    shared_->changed.notify_all();
    return begin;
}

bool InputQueue::takeLine(std::string& line, bool wait) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    Shared& s = *shared_;
    std::size_t end = lineEnd(s.begin);
    // Stops at a full store too: the reader is paused then, and waiting for a line feed would
    // never end.
    while (end == std::string::npos && wait && !s.ended && s.waiting() < MAX_WAITING_INPUT) {
        s.changed.wait(lock);
        end = lineEnd(s.begin);
    }
    if (end == std::string::npos || end == s.begin) return false;
    std::size_t length = end - s.begin;
    // "go\r\n" has length 4, then 3, then 2. An empty line still returns true, with `line` empty.
    if (s.bytes[end - 1] == LINE_FEED) --length;
    if (length > 0 && s.bytes[s.begin + length - 1] == CARRIAGE_RETURN) --length;
    line.assign(s.bytes, s.begin, length);
    consume(end - s.begin);
    return true;
}

void InputQueue::waitForNews() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // The flag is left set for hasNews to clear; once the input has ended this returns at once.
    shared_->changed.wait(lock, [&] { return shared_->news.load() || shared_->ended; });
}

bool InputQueue::unfinishedLineTooLong() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->waiting() >= MAX_WAITING_INPUT && lineEnd(shared_->begin) == std::string::npos;
}

void InputQueue::dropUnfinishedLine() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Set under the same lock as the removal, so the reader cannot store the line's remainder in
    // between.
    shared_->skippingLine = true;
    consume(shared_->waiting());
}

// The next byte, waiting for it; NO_BYTE at the end of the input.
int InputQueue::nextByte(std::unique_lock<std::mutex>& lock) {
    Shared& s = *shared_;
    s.changed.wait(lock, [&] { return s.waiting() > 0 || s.ended; });
    if (s.waiting() == 0) return NO_BYTE;
    // Unsigned, so that byte 0xFF reads as 255 and not as NO_BYTE.
    const auto byte = static_cast<unsigned char>(s.bytes[s.begin]);
    consume(1);
    return byte;
}

// The stream reader's rules on the queue's bytes: a piece ends after a line
// feed or at 1,023 characters; a NUL ends the text; the line feed goes, and a
// CR before it, also when the piece was cut between the two.
char* InputQueue::readConsoleLine(TextLine& buffer) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    std::size_t length = 0;
    while (length < TEXT_LINE_SIZE - 1) {
        const int byte = nextByte(lock);
        if (byte == NO_BYTE) break;
        buffer[length++] = static_cast<char>(byte);
        if (byte == LINE_FEED) break;
    }
    if (length == 0) return nullptr;
    buffer[length] = '\0';
    length = std::strlen(buffer.data());
    bool lineEnds = false;
    if (length > 0 && buffer[length - 1] == LINE_FEED) {
        buffer[--length] = '\0';
        lineEnds = true;
    }
    if (length > 0 && buffer[length - 1] == CARRIAGE_RETURN) {
        bool pendingFeed = lineEnds;
        // After 1,022 characters and a CR the piece is full with its line feed still queued. It is
        // taken here, or the next call would return an extra empty line.
        if (!pendingFeed) {
            shared_->changed.wait(lock, [&] { return shared_->waiting() > 0 || shared_->ended; });
            pendingFeed = shared_->waiting() == 0 || shared_->bytes[shared_->begin] == LINE_FEED;
            if (shared_->waiting() > 0 && pendingFeed) consume(1);
        }
        if (pendingFeed) buffer[--length] = '\0';
    }
    char* line = buffer.data();
    while (length > 0 && line[length - 1] == ' ') line[--length] = '\0';
    while (*line == ' ') ++line;
    // May point past the buffer's start; a blank line gives an empty string, not null.
    return line;
}
