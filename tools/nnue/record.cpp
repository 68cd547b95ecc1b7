/*
 * Packs a board into the fixed 32-byte record: one bit per occupied square, then the men as
 * nibbles in the same square order, so a reader pairs the n-th set bit with the n-th nibble.
 */
#include "record.h"

#include <algorithm>

#include "board/cells.h"

int record_piece_nibble(int code) {
    const int colour = piece_is_colour(code, WHITE) ? 0 : 1;
    int type;
    // A queen has both slider bits, so that test comes before the bishop's; a rook is what
    // remains.
    if (piece_is_pawn(code)) type = PAWN_TYPE;
    else if (code & KNIGHT_BIT) type = KNIGHT_TYPE;
    else if (code & KING_BIT) type = KING_TYPE;
    else if ((code & DIAGONAL_BIT) && (code & STRAIGHT_BIT)) type = QUEEN_TYPE;
    else if (code & DIAGONAL_BIT) type = BISHOP_TYPE;
    else type = ROOK_TYPE;
    return colour * 8 + type;
}

TrainingRecord record_pack(const Board& board, int white_score, uint32_t game) {
    TrainingRecord record{};
    int count = 0;
    for (Square64 square = 0; square < 64; ++square) {
        const int code = board.squares[SQUARE64_TO_CELL[square]];
        if (code == 0) continue;
        record.occupied |= uint64_t{1} << square;
        // A legal position has at most 32 men, two to a byte.
        record.pieces[count / 2] |= static_cast<uint8_t>(record_piece_nibble(code) << (4 * (count % 2)));
        ++count;
    }
    // The clamp keeps the value within int16_t, so the cast cannot wrap.
    record.score = static_cast<int16_t>(std::clamp(white_score, -32000, 32000));
    record.result = 1;
    record.side_to_move = static_cast<uint8_t>(board.side_to_move);
    record.game = game;
    return record;
}
