// The console board: eight rank lines from rank 8 down, each square as a
// blank, its piece letter, its colour mark (+ white, - black, blank when
// empty) and a blank, with an empty line after every rank. The console shows
// it after every change, the UCI front end on `d`.
#pragma once

#include <cstdio>

#include "board/board.h"

void printBoard(const Board& board, std::FILE* out);
