// Endgame draw rules: which colour cannot win, from the material and pawn
// records and from geometric rules for particular endings.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

struct DrawFlags {
    bool cannot_win[2];
};

// The men of an ending in normalised order: the pawn owner's pieces (king
// first), its pawns, then the other side's pieces (king first) and pawns,
// mirrored so the pawn runs up one of files a..d.
struct EndgameList {
    int count;
    Cell cells[32];
};

DrawFlags eval_draw_flags(const Board& board, const MaterialEval& material, const PawnEval& pawns);
// One of the colour's bishops (queens excluded) stands on the cell's colour.
bool has_bishop_on_colour(const Board& board, Cell cell, int colour);
EndgameList endgame_normalise(const Board& board, int pawn_owner);

// The seven rules take the normalised list and whether the side without the
// pawn is to move; true means a draw.
bool kqkp_draw(const EndgameList& list, bool defender_to_move);
bool krkp_draw(const EndgameList& list, bool defender_to_move);
bool kbkp_draw(const EndgameList& list, bool defender_to_move);
bool knkp_draw(const EndgameList& list, bool defender_to_move);
bool knpk_draw(const EndgameList& list, bool defender_to_move);
bool krpkr_draw(const EndgameList& list, bool defender_to_move);
bool kbpkb_draw(const EndgameList& list, bool defender_to_move);
