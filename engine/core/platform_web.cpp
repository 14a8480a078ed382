// Standard input in WebAssembly (emscripten), where the engine runs in a Web
// Worker and its lines arrive as messages. The engine's main() runs in a
// thread of its own (PROXY_TO_PTHREAD), so the worker's own thread stays free
// to receive them: it hands each message's bytes to kestroveInput, which
// appends them to the buffer that readStandardInput waits on, exactly as a
// pipe would. The rest of the platform interface is platform_posix.cpp's,
// which emscripten's C library serves.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/core/platform.h"

namespace {

// Bytes the page may have waiting before the engine has read them: far more
// than any run of commands, far less than the memory. A message that would
// pass it is refused whole, so no line is ever cut.
constexpr std::size_t MAX_PAGE_INPUT = std::size_t{16} << 20;
// Bytes already read are cut from the front once they are this many and more
// than half of the store, so that a reader that never catches up frees them.
constexpr std::size_t COMPACT_THRESHOLD = 65536;

// The worker's thread never waits here (it also serves the engine's output),
// so only the reader waits, for bytes or for the end.
struct PageInput {
    std::mutex mutex;
    std::condition_variable arrived;
    std::string bytes;
    std::size_t begin = 0;
    bool ended = false;
};

PageInput& pageInput() {
    static PageInput input;
    return input;
}

}  // namespace

// Called from JavaScript (the worker) with one message's bytes: 1 when they
// were taken, 0 when the input has ended or the message would overflow it.
extern "C" EMSCRIPTEN_KEEPALIVE int kestroveInput(const char* bytes, int count) {
    if (count < 0 || (count > 0 && bytes == nullptr)) return 0;
    PageInput& input = pageInput();
    {
        std::lock_guard<std::mutex> lock(input.mutex);
        const std::size_t waiting = input.bytes.size() - input.begin;
        if (input.ended || waiting + static_cast<std::size_t>(count) > MAX_PAGE_INPUT) return 0;
        input.bytes.append(bytes, static_cast<std::size_t>(count));
    }
    input.arrived.notify_all();
    return 1;
}

// The page's end of input, as a closed pipe: the engine reads what waits, then ends.
extern "C" EMSCRIPTEN_KEEPALIVE void kestroveEndInput() {
    PageInput& input = pageInput();
    {
        std::lock_guard<std::mutex> lock(input.mutex);
        input.ended = true;
    }
    input.arrived.notify_all();
}

// The page's messages come when they come, as a pipe's bytes do.
bool standardInputIsFile() { return false; }

std::size_t readStandardInput(char* buffer, std::size_t size) {
    PageInput& input = pageInput();
    std::unique_lock<std::mutex> lock(input.mutex);
    input.arrived.wait(lock, [&] { return input.begin < input.bytes.size() || input.ended; });
    const std::size_t count = std::min(size, input.bytes.size() - input.begin);
    std::memcpy(buffer, input.bytes.data() + input.begin, count);
    input.begin += count;
    if (input.begin == input.bytes.size()) {
        input.bytes.clear();
        input.begin = 0;
    } else if (input.begin >= COMPACT_THRESHOLD && input.begin * 2 > input.bytes.size()) {
        input.bytes.erase(0, input.begin);
        input.begin = 0;
    }
    return count;
}

#endif
