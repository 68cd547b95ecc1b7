// FEN reading, position set-up and move lists.
#pragma once

#include "board/board.h"

extern const char* const START_FEN;

// Sets the board from FEN text; a bad FEN or illegal position is fatal.
void board_from_fen(Board& board, const char* text);
// Derives every secondary field from the cells, side, rights, ep and clock.
void board_init_list(Board& board);
// True when the side not to move is not in check.
bool board_legal(const Board& board);
// Plays the move texts of a blank-separated list; the first text that is not
// a legal move ends the list and the rest is ignored.
void board_play_moves(Board& board, const char* text);
