// FEN reading and writing: a board set up from FEN text, judged by the rules.
#pragma once

#include <string>

#include "board/board.h"
#include "board/setup.h"
#include "rules/position.h"

extern const char* const START_FEN;

// Sets the board from FEN text; a bad FEN or illegal position is fatal. The
// castling field may be in standard, Shredder-FEN or X-FEN notation; with
// `chess960` false, K, Q, k and q name only a corner rook with the king on
// the e-file, as in standard chess, and with it true also the outermost rook
// of a Chess960 array (X-FEN).
void board_from_fen(Board& board, const char* text, bool chess960 = false);
// As board_from_fen, but a bad FEN or illegal position returns false with
// the reason in `error` (when given); for FEN from files, which the program
// reports and skips. The board is then unusable until set again.
bool board_from_fen_checked(Board& board, const char* text, bool chess960, std::string* error);
// Writes the position as FEN text, with the castling field in X-FEN (the
// standard KQkq wherever the rook is the outermost on its wing, a file
// letter for an inner rook) or in Shredder-FEN (always the rook's file).
enum CastlingNotation { CASTLING_X_FEN, CASTLING_SHREDDER };
std::string board_to_fen(const Board& board, CastlingNotation notation);
