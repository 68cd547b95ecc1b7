// In-process set-up for search tests: tables built once, a small table,
// fresh records and ordering, and no polling of the test's own input.
#pragma once

#include "board/board.h"

// Builds the tables once, then clears the transposition table, the
// ordering tables and the search records before each search.
void search_test_reset();
// A board from FEN text with the coordinate moves (blank-separated) played.
Board search_board(const char* fen, const char* moves = "");
