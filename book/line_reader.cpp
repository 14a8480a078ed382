#include "book/line_reader.h"

#include <cstring>

namespace {

constexpr char LINE_FEED = '\n';
constexpr char CARRIAGE_RETURN = '\r';

// A piece that stops at a CR is a CR LF line end cut by the buffer's size
// when the LF comes next: take the LF now, so it does not read as a line.
bool takePendingLineFeed(std::FILE* file) {
    const int next = std::fgetc(file);
    if (next == LINE_FEED) return true;
    if (next != EOF) std::ungetc(next, file);
    return next == EOF;
}

}  // namespace

char* readBookLine(std::FILE* file, LineBuffer& buffer) {
    if (std::feof(file) || std::ferror(file)) return nullptr;
    if (std::fgets(buffer.data(), LINE_BUFFER_SIZE, file) == nullptr) return nullptr;
    buffer[LINE_BUFFER_SIZE - 1] = '\0';
    std::size_t length = std::strlen(buffer.data());
    bool lineEnds = false;
    if (length > 0 && buffer[length - 1] == LINE_FEED) {
        buffer[--length] = '\0';
        lineEnds = true;
    }
    if (length > 0 && buffer[length - 1] == CARRIAGE_RETURN && (lineEnds || takePendingLineFeed(file))) {
        buffer[--length] = '\0';
    }
    return buffer.data();
}
