/*
 * Writes the text to a temporary file, rewinds it and copies out each line before the reader's
 * next call reuses the same buffer.
 */
#include "support/text_lines.h"

std::vector<std::string> readAllLines(LineReaderFunction reader, const std::string& contents) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return {"(no temporary file)"};
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::rewind(file);
    LineBuffer buffer{};
    std::vector<std::string> lines;
    while (const char* line = reader(buffer, file)) lines.emplace_back(line);
    std::fclose(file);
    return lines;
}
