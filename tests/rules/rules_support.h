// Helpers for the rules tests: move lists as text, moves read from text, and
// reference answers computed the slow way by playing moves out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

// The moves of the list in order, as coordinate text joined by spaces.
std::string list_text(const MoveList& list);
// The same for only the moves starting on the named square.
std::string list_text_from(const MoveList& list, const char* square);
// The sorted texts of the list, for comparing sets of moves.
std::vector<std::string> list_sorted(const MoveList& list);
// The sorted moves of the list: the cheap form for sweeping comparisons.
std::vector<Move> moves_sorted(const MoveList& list);
// Moves as text joined by spaces, for failure messages.
std::string moves_text(const std::vector<Move>& moves);
// The move of that text as the board reads it.
Move text_move(const char* text, const Board& board);

// The moves of gen_pseudo_moves that do not leave the mover's king attacked,
// found by playing each one; in check castling is dropped.
std::vector<Move> legal_by_playing(Board& board);

// Visits every position reached from the FEN by up to `plies` legal moves,
// the start included (transpositions visited again), for sweeping tests.
void for_positions_around(const char* fen, int plies, const std::function<void(Board&)>& visit);
