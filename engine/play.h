// The program at play: the engine core driven from standard input by the
// WinBoard front end (a person at the console too) and, once `uci` arrives,
// by the UCI front end for the rest of the run.
#pragma once

#include "engine/core/data_files.h"

// Until `quit` or the end of input. The data files are looked for in the
// working directory, then in installedFolders.
void playOnStandardInput(const DataFolders& installedFolders = DataFolders{});

// `kestrove eval [FEN]`: the table of the position's evaluation on standard
// output (engine/core/explain.h), the FEN's fields in one or several words,
// none for the initial position. The exit status: 0 for the table, 1 when
// the position has no evaluation (in check, the game over), 2 for a FEN
// refused, with one line on standard error saying why.
int explainFromCommandLine(const DataFolders& installedFolders, const char* const* fenWords, int count);
