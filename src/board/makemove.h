// Playing and taking back moves and null moves.
#pragma once

#include <array>
#include <cstdint>

#include "board/move.h"

struct UndoRecord {
    bool is_capture;
    int captured_cell;
    int captured_piece;
    int captured_index;
    int mover_index;
    int side_to_move;
    int castling;
    int ep_square;
    int reversible_plies;
    int pst_opening;
    int pst_endgame;
    uint64_t key;
    uint64_t pawn_key;
    uint64_t material_key;
};

struct NullUndo {
    int side_to_move;
    int ep_square;
    int reversible_plies;
    uint64_t key;
};

// The castling bits a move keeps when it leaves or reaches each cell: a king
// or rook leaving its start cell, or a rook taken there, ends those rights.
inline constexpr std::array<int, 256> castle_mask = [] {
    std::array<int, 256> mask{};
    for (int& cell : mask) cell = CASTLE_ALL;
    mask[A1] = CASTLE_ALL & ~CASTLE_WHITE_LONG;
    mask[E1] = CASTLE_ALL & ~(CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG);
    mask[H1] = CASTLE_ALL & ~CASTLE_WHITE_SHORT;
    mask[A8] = CASTLE_ALL & ~CASTLE_BLACK_LONG;
    mask[E8] = CASTLE_ALL & ~(CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG);
    mask[H8] = CASTLE_ALL & ~CASTLE_BLACK_SHORT;
    return mask;
}();
// Plays a pseudo-legal move of the side to move, keeping every derived field
// exact; the record holds what move_unmake needs.
void move_make(Board& board, Move move, UndoRecord& undo);
// Takes back the last move made, list order included.
void move_unmake(Board& board, Move move, const UndoRecord& undo);
// Passes the turn; clears the en-passant cell and the half-move clock.
void null_make(Board& board, NullUndo& undo);
void null_unmake(Board& board, const NullUndo& undo);
