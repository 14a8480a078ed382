// Reading text one line at a time into a fixed buffer: the program's one
// line reader, for the opening book, the configuration and batch files and
// standard input. A line comes back without its line end; blanks are kept
// (the book's moves stand in fixed columns; the console trims its own).
// It stands below every layer, so that the book and the engine's core share
// it without either owning it.
#pragma once

#include <array>
#include <cstdio>

// 1,023 characters and the terminating NUL.
inline constexpr int LINE_BUFFER_SIZE = 1024;
using LineBuffer = std::array<char, LINE_BUFFER_SIZE>;

// The next line of `file` in `buffer`, or null at the end of the file, on a
// read error or when nothing could be read. The line feed is removed, and so
// is a carriage return just before it (or at the end of the file), so that
// files written with CR LF line ends read like any other. A line longer than
// 1,023 characters comes back in pieces of at most 1,023 characters.
char* readTextLine(std::FILE* file, LineBuffer& buffer);

// The same, except that a line longer than 1,023 characters is not handed on
// in pieces: its first 1,023 characters come back with `tooLong` set and the
// rest of it is skipped, so that the loader reports the line instead of
// reading its tail as a variation of its own.
char* readTextLine(std::FILE* file, LineBuffer& buffer, bool& tooLong);
