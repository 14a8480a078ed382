// The engine's line readers: standard input at the console or under a
// front end, and the configuration and batch files. Both use the one text
// line reader of the program (line ends removed, a CR before the LF too, a
// line longer than 1023 characters in pieces or cut); the console's lines
// lose their blanks at either end as well. The returned line points into the
// caller's buffer and may be written into (the tokenizer does).
#pragma once

#include <cstdio>

#include "text/line_reader.h"

inline constexpr int TEXT_LINE_SIZE = LINE_BUFFER_SIZE;
using TextLine = LineBuffer;

// The next line of `in` without its line end and without blanks (spaces) at
// either end; null at the end of input or on a read error.
char* readConsoleLine(TextLine& buffer, std::FILE* in);

// The next line of `file` without its line end; blanks are kept. A line
// longer than 1023 characters gives its first 1023 with `tooLong` set and the
// rest of it is skipped, so that a caller reports the line instead of
// reading its tail as a line of its own (a comment's tail as a setting, say).
// Null at the end of the file or on a read error.
inline char* readWholeFileLine(TextLine& buffer, std::FILE* file, bool& tooLong) {
    return readTextLine(file, buffer, tooLong);
}
