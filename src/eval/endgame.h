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

// Draw rules for particular endings. Each takes the normalised list and
// whether the side without the pawn is to move; true means a draw.
// King and queen against king and pawn: a rook or bishop pawn on its
// seventh rank with its king beside it, while the queen's king is too far
// away to help.
bool kqkp_draw(const EndgameList& list, bool defender_to_move);
// King and rook against king and pawn: the pawn's king is near enough to
// its pawn and the rook's king too far from the promotion cell.
bool krkp_draw(const EndgameList& list, bool defender_to_move);
// King and bishop against king and pawn: the bishop reaches a cell of the
// pawn's path along a diagonal its own king does not block.
bool kbkp_draw(const EndgameList& list, bool defender_to_move);
// King and knight against king and pawn: the knight stands on or guards a
// cell of the pawn's path (short of the corner against a rook pawn).
bool knkp_draw(const EndgameList& list, bool defender_to_move);
// King, knight and a rook pawn on its seventh rank against king: the
// defending king holds the corner.
bool knpk_draw(const EndgameList& list, bool defender_to_move);
// King, rook and pawn against king and rook: the defending king holds the
// promotion cell (with its rook on the far side) or stands in front of the
// pawn; or a pawn on its seventh rank has its rook in front of it, the
// defending king on g7 or h7, the defending rook behind the pawn and the
// pawn's king too far away.
bool krpkr_draw(const EndgameList& list, bool defender_to_move);
// King, bishop and pawn against king and bishop of the other colour: the
// defending bishop reaches a cell of the pawn's path along a diagonal its
// own king does not block.
bool kbpkb_draw(const EndgameList& list, bool defender_to_move);
