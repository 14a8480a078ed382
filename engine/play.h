// The program at play: the engine core driven from standard input by the
// WinBoard front end (a person at the console too) and, once `uci` arrives,
// by the UCI front end for the rest of the run.
#pragma once

#include "engine/core/data_files.h"

// Until `quit` or the end of input. The data files are looked for in the
// working directory, then in installedFolders.
void playOnStandardInput(const DataFolders& installedFolders = DataFolders{});
