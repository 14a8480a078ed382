#include "engine/core/lineio.h"

#include <cstring>

char* readConsoleLine(TextLine& buffer, std::FILE* in) {
    char* line = readTextLine(in, buffer);
    if (line == nullptr) return nullptr;
    std::size_t length = std::strlen(line);
    while (length > 0 && line[length - 1] == ' ') line[--length] = '\0';
    while (*line == ' ') ++line;
    return line;
}
