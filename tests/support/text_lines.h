// Test-only helper: every line a line reader gives for a file of given
// contents, read from a temporary file as the program reads its own.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "text/line_reader.h"

using LineReaderFunction = char* (*)(LineBuffer&, std::FILE*);

std::vector<std::string> readAllLines(LineReaderFunction reader, const std::string& contents);
