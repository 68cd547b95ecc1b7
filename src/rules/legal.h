// Legality of pseudo-legal moves, check evasions and legal move lists.
#pragma once

#include "board/board.h"
#include "board/move.h"

struct CheckInfo;

// For a pseudo-legal move of a side not in check. Only an en-passant
// capture is tested by playing it (and taking it back).
bool is_legal(Move move, Board& board);
// Empties the list and appends the moves out of the check described by the
// record: king steps, captures of the checker, then interpositions. With
// `legal` false, king steps into attacked cells and moves of pinned men stay
// in. With `stop_at_first`, nothing is appended and the result tells whether
// an evasion exists; otherwise the result is false.
bool gen_evasions(MoveList& list, const Board& board, const CheckInfo& check_info,
                  bool legal, bool stop_at_first);
// Exactly the legal moves, in generation order.
void gen_legal_moves(MoveList& list, Board& board);
// The number of legal moves, as gen_legal_moves would list them.
int count_legal_moves(Board& board);
// In check with no legal evasion; a stalemate is not reported.
bool is_mated(const Board& board);
// The colour has no pawn, its king stands in a corner and no neighbouring
// cell is open to it; meant for a side not in check with a bare king.
bool bare_king_stalemated(const Board& board, int colour);
