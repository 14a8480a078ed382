// The two line readers: one for standard input, one for files (configuration,
// batch). Each reads into a caller's buffer of 1024 bytes, so a line is at
// most 1023 characters; a longer line comes back in pieces. The returned
// line points into the buffer and may be written into (the tokenizer does).
#pragma once

#include <array>
#include <cstdio>

inline constexpr int TEXT_LINE_SIZE = 1024;
using TextLine = std::array<char, TEXT_LINE_SIZE>;

// The next line of `in` without its line end and without blanks (spaces) at
// either end; null at the end of input or on a read error.
char* readConsoleLine(TextLine& buffer, std::FILE* in);

// The next line of `file` without its line end; blanks are kept. Null at the
// end of the file or on a read error.
char* readFileLine(TextLine& buffer, std::FILE* file);

// The next line of `file` like readFileLine, except for a line longer than
// 1023 characters: its first 1023 come back with `tooLong` set and the rest
// of it is skipped, so that a caller reports the line instead of reading its
// tail as a line of its own (a comment's tail as a setting, say).
char* readWholeFileLine(TextLine& buffer, std::FILE* file, bool& tooLong);
