// Whole positions and moves given as text, as the rules judge them.
#pragma once

#include "board/board.h"
#include "board/move.h"

// True when the side not to move is not in check.
bool board_legal(const Board& board);
// Fatal, as board_illegal_position, when the side not to move is in check or
// the side to move is checked by more than two men.
void position_require_legal(const Board& board);
// The test of position_require_legal, as a value.
bool position_is_legal(const Board& board);
// True when the move is one of the position's legal moves.
bool move_is_legal(Move move, Board& board);
// Plays the move texts of a blank-separated list; the first text that is not
// a legal move ends the list and the rest is ignored. With `king_takes_rook`
// castling may also be written as the king taking its rook (Chess960).
void board_play_moves(Board& board, const char* text, bool king_takes_rook = false);
