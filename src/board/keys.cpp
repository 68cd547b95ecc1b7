/*
 * Builds the position, pawn and material keys from scratch by XOR over the man lists and counts,
 * giving the values that move_make must keep in step.
 */
#include "board/keys.h"

namespace {

uint64_t list_key(const Board& board, const int* list) {
    uint64_t key = 0;
    // The lists end in 0, which is no playing cell.
    for (; *list; ++list) key ^= piece_key(KIND_INDEX[board.squares[*list]], CELL_TO_SQUARE64[*list]);
    return key;
}

}  // namespace

uint64_t key_compute(const Board& board) {
    uint64_t key = 0;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        key ^= list_key(board, board.piece_list[colour]);
        key ^= list_key(board, board.pawn_list[colour]);
    }
    key ^= castle_key(board.castling);
    if (board.ep_square != 0) key ^= ep_key(board.ep_square);
    if (board.side_to_move == BLACK) key ^= side_key();
    return key;
}

uint64_t pawn_key_compute(const Board& board) {
    return list_key(board, board.pawn_list[WHITE]) ^ list_key(board, board.pawn_list[BLACK]);
}

uint64_t material_key_compute(const Board& board) {
    uint64_t key = 0;
    // Terms 0 to count - 1 go in, so one man more or less toggles one term.
    for (int kind = 0; kind < 12; ++kind)
        for (int n = 0; n < board.kind_count[kind]; ++n) key ^= material_term(kind, n);
    return key;
}
