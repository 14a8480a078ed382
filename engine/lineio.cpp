#include "engine/lineio.h"

#include <cstring>

namespace {

// Reads up to and including the next line feed and removes the line end.
// Text mode on this platform keeps the CR of a CR LF pair, so a CR that ends
// the line is removed here: files written on Windows read like any other.
char* readRawLine(TextLine& buffer, std::FILE* in) {
    if (std::feof(in) || std::ferror(in)) return nullptr;
    if (std::fgets(buffer.data(), TEXT_LINE_SIZE, in) == nullptr) return nullptr;
    buffer[TEXT_LINE_SIZE - 1] = '\0';
    std::size_t length = std::strlen(buffer.data());
    if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
    return buffer.data();
}

}  // namespace

char* readConsoleLine(TextLine& buffer, std::FILE* in) {
    char* line = readRawLine(buffer, in);
    if (line == nullptr) return nullptr;
    std::size_t length = std::strlen(line);
    while (length > 0 && line[length - 1] == ' ') line[--length] = '\0';
    while (*line == ' ') ++line;
    return line;
}

char* readFileLine(TextLine& buffer, std::FILE* file) { return readRawLine(buffer, file); }

char* readWholeFileLine(TextLine& buffer, std::FILE* file, bool& tooLong) {
    tooLong = false;
    if (std::feof(file) || std::ferror(file)) return nullptr;
    constexpr std::size_t longest = TEXT_LINE_SIZE - 1;
    std::size_t length = 0;
    bool readAnything = false;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        readAnything = true;
        if (c == '\n') break;
        if (length < longest) {
            buffer[length++] = static_cast<char>(c);
            continue;
        }
        // A full line may still end here with CR LF.
        if (c == '\r') {
            const int next = std::fgetc(file);
            if (next == '\n' || next == EOF) break;
            std::ungetc(next, file);
        }
        tooLong = true;
    }
    if (!readAnything) return nullptr;
    buffer[length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
    return buffer.data();
}
