// Pseudo-legal move generation, whole and in the stages the search takes.
#pragma once

#include "board/board.h"
#include "board/move.h"

// The Square64 of a playing cell and back, by arithmetic on the 16x16 layout.
inline constexpr Square64 cell_square(Cell cell) { return ((cell >> 4) << 3) + (cell & 15) - 36; }
inline constexpr Cell square_cell(Square64 square) { return square + (square & 56) + 0x44; }
// The plain move between two playing cells.
inline constexpr Move cell_move(Cell from, Cell to) {
    return static_cast<Move>((cell_square(from) << 6) | cell_square(to));
}
inline constexpr Cell move_from_cell(Move move) { return square_cell(move_from(move)); }
inline constexpr Cell move_to_cell(Move move) { return square_cell(move_to(move)); }

// Every generator appends at list.size without testing the capacity, in the
// fixed order the search relies on among moves of equal score; only
// gen_pseudo_moves empties the list first.

// Empties the list, then gen_basic_moves, gen_en_passant, gen_castles.
void gen_pseudo_moves(MoveList& list, const Board& board);
// Every pseudo-legal move except en passant and castling: pieces in
// piece_list order, then pawns in pawn_list order.
void gen_basic_moves(MoveList& list, const Board& board);
// En-passant captures onto ep_square; nothing when it is 0.
void gen_en_passant(MoveList& list, const Board& board);
// En-passant captures onto the given cell: the h-file-side pawn first.
void gen_en_passant_at(MoveList& list, const Board& board, Cell target);
// The castling move of the right (a CASTLE_* bit) may be played: the right is
// held, the cells between king and rook are empty and the cell the king
// crosses is not attacked. Whether the king stands in check is not tested.
bool castle_allowed(const Board& board, int right);
// The castling moves that castle_allowed admits, short before long. The side
// must not be in check.
void gen_castles(MoveList& list, const Board& board);
// Every capture except en passant, and every promotion, capturing or not.
void gen_captures(MoveList& list, const Board& board);
// Every move that is no capture, promotion, en passant or castling.
void gen_quiet_moves(MoveList& list, const Board& board);
// The pawn move, or its four promotions (Q, N, R, B) onto the last rank.
void add_pawn_move(MoveList& list, Cell from, Cell to);
// The move with the queen, knight, rook and bishop flags, in that order.
void add_promotions(MoveList& list, Move move);
// True when the move is in the gen_pseudo_moves list of the position.
bool is_pseudo_legal(Move move, const Board& board);
