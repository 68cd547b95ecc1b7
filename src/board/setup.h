// Setting up a board from its cells and state: the lists, counts, sums and
// keys every other part of the engine reads.
#pragma once

#include "board/board.h"

// Derives every secondary field from the cells, side, rights, ep and clock.
// A position no game can hold in its men (no king, too many men, a pawn on
// its last rank) is fatal; whether a king stands in check is the rules'
// question (position_require_legal).
void board_init_list(Board& board);
// As board_init_list, but false instead of fatal for such a position.
bool board_list_checked(Board& board);
// The fatal error of a position that cannot occur in a game.
[[noreturn]] void board_illegal_position();
