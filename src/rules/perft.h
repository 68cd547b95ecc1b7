// Perft: counting the leaves of the legal move tree, to test the board and
// rules code against known figures and to measure its speed.
#pragma once

#include <cstdint>

#include "board/board.h"

// Leaves at `depth` plies below the position; depth 1 counts the legal list.
uint64_t perft(Board& board, int depth);
// The "velmora perft DEPTH [FEN]" command; argv[1] is "perft". Prints each
// legal root move with its count, the total, the time and the speed.
int perft_main(int argc, char** argv);
