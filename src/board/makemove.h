// Playing and taking back moves and null moves.
#pragma once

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

// Plays a pseudo-legal move of the side to move, keeping every derived field
// exact; the record holds what move_unmake needs.
void move_make(Board& board, Move move, UndoRecord& undo);
// Takes back the last move made, list order included.
void move_unmake(Board& board, Move move, const UndoRecord& undo);
// Passes the turn; clears the en-passant cell and the half-move clock.
void null_make(Board& board, NullUndo& undo);
void null_unmake(Board& board, const NullUndo& undo);
