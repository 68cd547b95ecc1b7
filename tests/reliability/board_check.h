// The audit the stress tests and the fuzz targets run on every board they
// reach: the from-scratch comparison of the board helpers, plus the rules a
// position must obey that no derived field records.
#pragma once

#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/cells.h"
#include "rules/attack.h"
#include "support/board_check.h"

// Empty when the board is sound; otherwise what is wrong.
inline std::string board_audit(const Board& b) {
    std::string why;
    // The derived fields are compared first, and a mismatch there is returned before the rules
    // below are tried.
    if (!board_consistent(b, &why)) return why;
    char text[160];
    // Every format given to this helper must take exactly two ints; callers with a single value to
    // report pass 0 as the second.
    auto fail = [&](const char* format, int a, int c) {
        snprintf(text, sizeof text, format, a, c);
        return std::string(text);
    };
    for (int cell = 0; cell < 256; ++cell)
        if (!cell_on_board(cell) && b.squares[cell] != EDGE) return fail("edge cell %d holds %d", cell, b.squares[cell]);
    if (b.side_to_move != WHITE && b.side_to_move != BLACK) return fail("side to move %d (%d)", b.side_to_move, 0);
    for (int index = 0; index < 4; ++index) {
        if ((b.castling & (1 << index)) == 0) continue;
        // Bits 1 and 2 are White's rights, bits 4 and 8 Black's, so indexes 0 and 1 are white.
        const bool white = index < 2;
        const CastleRoute& route = b.castle_routes[index];
        if (b.squares[route.king_from] != (white ? WHITE_KING : BLACK_KING) ||
            b.squares[route.rook_from] != (white ? WHITE_ROOK : BLACK_ROOK))
            return fail("castling right %d without its king and rook (rights %d)", 1 << index, b.castling);
        // The high four bits of a cell are its row, so the mask checks that the king castles along
        // its own rank.
        if (rank_of(route.king_from) != (white ? 1 : 8) || (route.king_to & 0xF0) != (route.king_from & 0xF0))
            return fail("castling right %d off its back rank (rights %d)", 1 << index, b.castling);
    }
    if ((b.castling & ~15) != 0) return fail("castling rights %d (%d)", b.castling, 0);
    if (b.ep_square != 0) {
        int ep = b.ep_square;
        // Rows 4 to 11 hold ranks 1 to 8. With White to move the cell must be on row 9, the sixth
        // rank, and flipping bit 16 gives the row of the pawn that just advanced: e6 is 0x98, and
        // 0x98 ^ 16 is 0x88, e5. With Black to move, row 6 becomes row 7 in the same way.
        if (!cell_on_board(ep) || cell_rank(ep) != (b.side_to_move == WHITE ? 9 : 6) || b.squares[ep] != 0 ||
            b.squares[ep ^ 16] != PAWN_CODE[b.side_to_move ^ 1])
            return fail("en-passant cell %d with side %d to move", ep, b.side_to_move);
    }
    if (b.reversible_plies < 0) return fail("half-move clock %d (%d)", b.reversible_plies, 0);
    if (b.history_size < 0 || b.history_size > KEY_HISTORY_SIZE)
        return fail("history size %d of %d", b.history_size, KEY_HISTORY_SIZE);
    // Slot 0 of a side's piece list is its king. If that king could be taken at once, the previous
    // move was illegal.
    if (is_attacked(b, b.piece_list[b.side_to_move ^ 1][0], b.side_to_move))
        return fail("the side not to move is in check (side %d to move%d)", b.side_to_move, 0);
    return {};
}
