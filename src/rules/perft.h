// Perft: counting the leaves of the legal move tree, to test the board and
// rules code against known figures and to measure its speed.
#pragma once

#include <cstdint>

#include "board/board.h"

// Leaves at `depth` plies below the position; depth 1 counts the legal list.
uint64_t perft(Board& board, int depth);
