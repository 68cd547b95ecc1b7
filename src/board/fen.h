// FEN reading, position set-up and the "position" command.
#pragma once

#include "board/board.h"

extern const char* const START_FEN;

// Sets the board from FEN text; a bad FEN or illegal position is fatal.
void board_from_fen(Board& board, const char* text);
// Derives every secondary field from the cells, side, rights, ep and clock.
void board_init_list(Board& board);
// True when the side not to move is not in check.
bool board_legal(const Board& board);
// Handles a "position ..." line on the global board.
void uci_position(char* line);
