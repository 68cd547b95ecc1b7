// Standard algebraic notation (SAN), as PGN files write moves: written with
// the least disambiguation, read in every form the files in the wild use.
#pragma once

#include <string>

#include "board/board.h"
#include "board/move.h"

// The SAN of a legal move: "Nbd7", "exd6", "e8=Q+", "O-O", "Qh4#". Castling
// is "O-O" or "O-O-O" in Chess960 too.
std::string san_write(Move move, Board& board);
// Reads one SAN token against the position; MOVE_NONE when it names no
// legal move or more than one. Accepted beside the strict form: "0-0" for
// castling, a promotion without "=", a trailing "e.p.", suffixes such as
// "+", "#", "!?" or "??", a redundant origin, a leading "P" for a pawn, and
// with `chess960` a castling written as the king's move to its target or
// onto its own rook.
Move san_read(const char* text, Board& board, bool chess960);
