#include "text/line_reader.h"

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

char* readTextLine(std::FILE* file, LineBuffer& buffer) {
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

char* readTextLine(std::FILE* file, LineBuffer& buffer, bool& tooLong) {
    tooLong = false;
    char* line = readTextLine(file, buffer);
    if (line == nullptr) return nullptr;
    // A piece as long as the buffer allows, not ended by the file, was cut.
    if (std::strlen(line) < LINE_BUFFER_SIZE - 1 || std::feof(file)) return line;
    int next = std::fgetc(file);
    if (next == CARRIAGE_RETURN) {
        const int afterReturn = std::fgetc(file);
        if (afterReturn == LINE_FEED || afterReturn == EOF) return line;
        std::ungetc(afterReturn, file);
    }
    if (next == LINE_FEED || next == EOF) return line;
    tooLong = true;
    while (next != LINE_FEED && next != EOF) next = std::fgetc(file);
    return line;
}
