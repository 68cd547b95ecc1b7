// The training record of a position: 32 bytes, written raw one after the
// other, so that a trainer maps the file as an array.
#pragma once

#include <cstdint>

#include "board/board.h"

// Piece nibble: colour * 8 + type (PieceType order: pawn .. king).
struct TrainingRecord {
    uint64_t occupied;    // bit s set where a man stands, s = 0 for a1 .. 63 for h8
    uint8_t pieces[16];   // one nibble per man in rising square order, the low nibble first
    int16_t score;        // the search's value in centipawns, from White's view
    uint8_t result;       // the game's result: 0 Black won, 1 draw, 2 White won
    uint8_t side_to_move; // 0 White, 1 Black
    uint32_t game;        // the game's number in its run, so whole games can be held out
};
static_assert(sizeof(TrainingRecord) == 32);

// The record of the board, with the result left at a draw.
TrainingRecord record_pack(const Board& board, int white_score, uint32_t game);
// The colour * 8 + type nibble of a piece code.
int record_piece_nibble(int code);
