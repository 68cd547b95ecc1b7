/*
 * Turns FEN text into boards and boards into evaluation traces, and builds a position's twin by
 * mirroring rows and swapping colours, so that tests can compare the two scores.
 */
#include "eval/eval_support.h"

#include "rules/fen.h"
#include "eval/eval.h"
#include "support/board_check.h"

Board eval_board(const char* fen) {
    Board board{};
    board_from_fen(board, fen);
    return board;
}

EvalTrace trace_of(const Board& board) {
    EvalTrace trace;
    eval_position_traced(board, -30000, 30000, trace);
    return trace;
}

EvalTrace trace_of(const char* fen) { return trace_of(eval_board(fen)); }

namespace {

int swapped_code(int code) {
    if (code == WHITE_PAWN) return BLACK_PAWN;
    if (code == BLACK_PAWN) return WHITE_PAWN;
    // Other men carry one of the two colour bits, so toggling both changes their side.
    return code ^ (WHITE_BIT | BLACK_BIT);
}

}  // namespace

Board colour_flipped(const Board& board) {
    Board flipped{};
    board_wipe(flipped);
    for (int cell = 0; cell < 256; ++cell) {
        if (!cell_on_board(cell) || board.squares[cell] == 0) continue;
        // The xor sends row r to 15 - r and keeps the file.
        flipped.squares[cell ^ 0xF0] = swapped_code(board.squares[cell]);
    }
    flipped.side_to_move = board.side_to_move ^ 1;
    // Each white right becomes the black one of the same wing and back.
    flipped.castling = ((board.castling & (CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG)) << 2) |
                       ((board.castling & (CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG)) >> 2);
    // 0 means no en passant square and must stay 0; the xor would make it 0xF0.
    flipped.ep_square = board.ep_square ? board.ep_square ^ 0xF0 : 0;
    flipped.reversible_plies = 0;
    board_init_list(flipped);
    return flipped;
}
