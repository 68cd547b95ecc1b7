/*
 * Sets up an empty board, works out the cells each castling move depends on, and bounds the key
 * history. board_wipe installs the standard castling routes through board_castle_setup, and a
 * later call for the same right replaces its route. board_castling_standard reads those routes to
 * tell whether the rights held fit ordinary castling.
 */
#include "board/board.h"

void board_wipe(Board& board) {
    for (int& cell : board.squares) cell = EDGE;
    for (int rank = 4; rank <= 11; ++rank)
        for (int file = 4; file <= 11; ++file) board.squares[16 * rank + file] = 0;
    board.occupied = 0;
    board.colour_occupied[WHITE] = 0;
    board.colour_occupied[BLACK] = 0;
    for (uint64_t& men : board.kind_occupied) men = 0;
    board.side_to_move = -1;
    board.castling = 0;
    board.ep_square = 0;
    board.reversible_plies = 0;
    // The setup calls below only clear bits, so the masks must be full first.
    for (uint8_t& keep : board.castle_mask) keep = CASTLE_ALL;
    board_castle_setup(board, CASTLE_WHITE_SHORT, E1, H1);
    board_castle_setup(board, CASTLE_WHITE_LONG, E1, A1);
    board_castle_setup(board, CASTLE_BLACK_SHORT, E8, H8);
    board_castle_setup(board, CASTLE_BLACK_LONG, E8, A8);
}

void board_castle_setup(Board& board, int right, Cell king, Cell rook) {
    const int index = castle_index(right);
    const bool short_side = (index & 1) == 0;
    const Cell back_rank = king & 0xF0;
    const Cell king_to = back_rank + (short_side ? cell_file(G1) : cell_file(C1));
    const Cell rook_to = back_rank + (short_side ? cell_file(F1) : cell_file(D1));
    // Filled whole, so boards set up alike compare equal byte for byte.
    CastleRoute& route = board.castle_routes[index];
    route = CastleRoute{};
    route.king_from = static_cast<uint8_t>(king);
    route.king_to = static_cast<uint8_t>(king_to);
    route.rook_from = static_cast<uint8_t>(rook);
    route.rook_to = static_cast<uint8_t>(rook_to);

    const auto within = [](Cell x, Cell a, Cell b) { return a < b ? a <= x && x <= b : b <= x && x <= a; };
    int empty = 0;
    int crossed = 0;
    // White's long right with king e1 and rook a1 gives empty b1, c1, d1 and crossed d1. Both
    // lists end in 0, which is an edge cell and so cannot be a real entry.
    for (Cell x = back_rank + cell_file(A1); x <= back_rank + cell_file(H1); ++x) {
        if (x != king && x != rook && (within(x, king, king_to) || within(x, rook, rook_to)))
            route.empty[empty++] = static_cast<uint8_t>(x);
        if (x != king && x != king_to && within(x, king, king_to)) route.crossed[crossed++] = static_cast<uint8_t>(x);
    }
    route.empty[empty] = 0;
    route.crossed[crossed] = 0;
    const int outward = short_side ? 1 : -1;
    const bool rook_beyond = short_side ? rook > king_to : rook < king_to;
    // A rook on b1 castling long gives a1; one on a1 has no cell beyond it and gives 0.
    route.beyond = rook_beyond && cell_on_board(rook + outward) ? static_cast<uint8_t>(rook + outward) : 0;

    const int colour_rights = index < 2 ? CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG : CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG;
    // With the standard white cells the masks become 12 on e1, 14 on h1 and 13 on a1.
    board.castle_mask[king] &= static_cast<uint8_t>(~colour_rights);
    board.castle_mask[rook] &= static_cast<uint8_t>(~right);
}

bool board_castling_standard(const Board& board) {
    for (int index = 0; index < 4; ++index) {
        // Rights not held are skipped, so a board without castling rights counts as standard.
        if ((board.castling & (1 << index)) == 0) continue;
        const CastleRoute& route = board.castle_routes[index];
        if (cell_file(route.king_from) != cell_file(E1)) return false;
        if (cell_file(route.rook_from) != ((index & 1) == 0 ? cell_file(H1) : cell_file(A1))) return false;
    }
    return true;
}

void board_history_trim(Board& board) {
    if (board.history_size <= HISTORY_TRIM_AT) return;
    const int first = board.history_size - HISTORY_KEEP;
    // At size 3073, keys 2049 to 3072 move to 0 to 1023 in the same order. The ranges do not
    // overlap, so no key is overwritten before it is read.
    for (int i = 0; i < HISTORY_KEEP; ++i) board.key_history[i] = board.key_history[first + i];
    board.history_size = HISTORY_KEEP;
}
