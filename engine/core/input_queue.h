// Standard input, read by one thread of its own on every system and kept in
// order until a front end takes it. Both front ends read only from here: the
// WinBoard front end a line at a time, as the console reader cuts them, the
// UCI front end whole lines, also while a search runs. The reader thread
// blocks in the system's read, so nothing else ever waits on the input: a
// search only looks at an atomic flag (hasNews) at its periodic check.
//
// Nothing is dropped. Waiting input may grow to MAX_WAITING_INPUT bytes, far
// more than any front end sends ahead of the engine; beyond that the thread
// stops reading until the front end has taken some (wasHeldBack tells it once).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/lineio.h"

inline constexpr std::size_t MAX_WAITING_INPUT = std::size_t{64} << 20;
// What one read of standard input may bring.
inline constexpr std::size_t INPUT_CHUNK_SIZE = 4096;

class InputQueue {
public:
    // Reads up to `size` bytes, waiting for at least one; 0 at the end of the
    // input. Standard input's by default; tests serve scripted bytes.
    using ByteSource = std::size_t (*)(char* buffer, std::size_t size);

    // Starts the reader thread.
    explicit InputQueue(ByteSource source = nullptr);
    // An input that ends by itself (a file, a test's script) is read to its
    // end and the thread joined, so that nothing of it is left to a later
    // reader; one still open (a front end that sent `quit` and keeps its
    // pipe) leaves the thread in its read, which the program's exit ends.
    ~InputQueue();
    InputQueue(const InputQueue&) = delete;
    InputQueue& operator=(const InputQueue&) = delete;

    // The console's reader: the next line as readConsoleLine cuts a stream
    // (pieces of at most 1,023 characters, a CR before the LF dropped, blanks
    // trimmed), in `buffer`; waits for it. Null at the end of the input.
    char* readConsoleLine(TextLine& buffer);

    // The next whole line without its line end (and a CR before it), waiting
    // for it when `wait` is set. At the end of the input an unfinished last
    // line counts as whole. False when there is none (yet, or any more), or
    // when the line waiting is longer than the input may hold.
    bool takeLine(std::string& line, bool wait);
    // A line longer than the input may hold cannot be taken whole: true when
    // one is waiting; dropUnfinishedLine then passes over it up to its line feed.
    bool unfinishedLineTooLong() const;
    void dropUnfinishedLine();

    // Offers every whole line waiting, oldest first, to `serve`, which tells
    // each one's fate: Kept lines stay in place for takeLine, Taken lines are
    // removed, and EndScan leaves it and every later line in place. The line
    // passed is a NUL-terminated copy the handler may write into.
    enum class LineFate { Kept, Taken, EndScan };
    template <typename Serve>
    void scanLines(Serve serve);

    // True once after new bytes or the end of the input arrived: a cheap
    // question a search can ask at every periodic check.
    bool hasNews() { return news_->load(std::memory_order_relaxed) && news_->exchange(false); }
    // Waits until hasNews would be true.
    void waitForNews();
    // The input has ended (or failed): nothing more will come.
    bool ended() const;
    // True once after the reader paused because MAX_WAITING_INPUT bytes waited.
    bool wasHeldBack();

    // The state the reader thread shares with the queue.
    struct Shared;

private:
    // The whole line starting at `from` (its end, past the line feed or at
    // the end of an ended input); npos when it is not complete.
    std::size_t lineEnd(std::size_t from) const;
    void consume(std::size_t count);
    // Removes bytes [begin, end); where the bytes after them now start.
    std::size_t removeRange(std::size_t begin, std::size_t end);
    int nextByte(std::unique_lock<std::mutex>& lock);

    std::shared_ptr<Shared> shared_;
    // The flag itself lives in the shared state; a pointer keeps the search's
    // question to one load.
    std::atomic<bool>* news_;
    std::thread reader_;
    std::string scanLine_;  // the copy scanLines hands out
};

// The state the reader thread shares with the front end, guarded by `mutex`
// but for the news flag.
struct InputQueue::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::string bytes;      // waiting input; bytes before `begin` are taken
    std::size_t begin = 0;  // first byte not taken yet
    bool ended = false;
    bool heldBack = false;      // the reader paused on a full queue since the front end last asked
    bool skippingLine = false;  // an overlong line's rest is passed over up to its line feed
    bool closing = false;       // the queue is gone: a paused reader reads on to the end, keeping nothing
    std::atomic<bool> news{false};
    ByteSource source = nullptr;
    bool sourceEndsByItself = false;

    std::size_t waiting() const { return bytes.size() - begin; }
};

template <typename Serve>
void InputQueue::scanLines(Serve serve) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    std::size_t at = shared_->begin;
    for (;;) {
        const std::size_t end = lineEnd(at);
        if (end == std::string::npos || end == at) return;
        std::size_t length = end - at;
        if (shared_->bytes[end - 1] == '\n') --length;
        if (length > 0 && shared_->bytes[at + length - 1] == '\r') --length;
        scanLine_.assign(shared_->bytes, at, length);
        const LineFate fate = serve(scanLine_.data());
        if (fate == LineFate::EndScan) return;
        if (fate == LineFate::Taken) {
            at = removeRange(at, end);
        } else {
            at = end;
        }
    }
}
