#include "rules/attack.h"

#include <bit>

bool is_attacked(const Board& board, Cell cell, int colour) {
    const int pawn = pawn_code_of(colour);
    const int behind = cell - pawn_step(colour);
    if (board.squares[behind + 1] == pawn || board.squares[behind - 1] == pawn) return true;

    const int* pieces = board.piece_list[colour];
    for (uint32_t lined_up = lined_up_pieces(board, pieces, cell); lined_up != 0; lined_up &= lined_up - 1) {
        const Cell from = pieces[std::countr_zero(lined_up)];
        if ((ray_between(from, cell) & board.occupied) == 0) return true;
    }
    return false;
}

void check_info_build(CheckInfo& info, const Board& board) {
    const int side = board.side_to_move;
    const int other = side ^ 1;
    const Cell king = board.piece_list[side][0];
    int n = 0;

    const int pawn = pawn_code_of(other);
    const int behind = king - pawn_step(other);
    if (board.squares[behind + 1] == pawn) {
        info.checker_cells[n] = behind + 1;
        info.checker_directions[n++] = 0;
    }
    if (board.squares[behind - 1] == pawn) {
        info.checker_cells[n] = behind - 1;
        info.checker_directions[n++] = 0;
    }

    // Only positions set up from odd FEN text have more than two checkers;
    // two already leave the king nothing but to move, so the rest are dropped.
    const int* pieces = board.piece_list[other] + 1;
    for (uint32_t lined_up = lined_up_pieces(board, pieces, king); lined_up != 0 && n < 2; lined_up &= lined_up - 1) {
        const int from = pieces[std::countr_zero(lined_up)];
        const int code = board.squares[from];
        const int delta = king - from;
        if (code & (DIAGONAL_BIT | STRAIGHT_BIT)) {
            if (ray_between(from, king) & board.occupied) continue;
            info.checker_cells[n] = from;
            info.checker_directions[n++] = -delta_ray_step[delta];
        } else {
            info.checker_cells[n] = from;
            info.checker_directions[n++] = 0;
        }
    }
    info.checker_count = n;
    info.checker_cells[n] = 0;
    info.checker_directions[n] = 0;
}

bool is_pinned(const Board& board, Cell cell, int colour) {
    const Cell king = board.piece_list[colour][0];
    const int step = delta_ray_step[king - cell];
    if (step == 0) return false;

    int x = cell + step;
    while (board.squares[x] == 0) x += step;
    if (x != king) return false;

    x = cell - step;
    while (board.squares[x] == 0) x -= step;
    const int code = board.squares[x];
    const int enemy_bit = colour == WHITE ? BLACK_BIT : WHITE_BIT;
    return (code & enemy_bit) != 0 && (code & direction_slider_mask[step]) != 0;
}
