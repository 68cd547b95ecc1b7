// Playing and taking back moves and null moves.
#pragma once

#include <cstdint>

#include "board/move.h"

struct UndoRecord {
    BoardState state;
    bool is_capture;
    int captured_cell;
    int captured_piece;
    int captured_index;
    int mover_index;
};

struct NullUndo {
    BoardState state;
};

// Plays a pseudo-legal move of the side to move, keeping every derived field
// exact; the record holds what move_unmake needs.
void move_make(Board& board, Move move, UndoRecord& undo);
// Takes back the last move made, list order included.
void move_unmake(Board& board, Move move, const UndoRecord& undo);
// Passes the turn; clears the en-passant cell and the half-move clock.
void null_make(Board& board, NullUndo& undo);
void null_unmake(Board& board, const NullUndo& undo);
