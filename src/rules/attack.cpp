#include "rules/attack.h"

#include <bit>

bool is_attacked(const Board& board, Cell cell, int colour) {
    const int pawn = pawn_code_of(colour);
    const int behind = cell - pawn_step(colour);
    if (board.squares[behind + 1] == pawn || board.squares[behind - 1] == pawn) return true;

    const Square64 s = CELL_TO_SQUARE64[cell];
    if (REACH.king[s] & board.kind_occupied[KIND_INDEX[WHITE_KING] + colour]) return true;
    // A knight among them attacks at once; its between mask is empty.
    for (uint64_t men = reaching_pieces(board, s, colour); men != 0; men &= men - 1) {
        const Cell from = SQUARE64_TO_CELL[std::countr_zero(men)];
        if ((ray_between(from, cell) & board.occupied) == 0) return true;
    }
    return false;
}

namespace {

void add_checker(CheckInfo& info, int& n, const Board& board, Cell from, Cell king) {
    info.checker_cells[n] = from;
    info.checker_directions[n++] = board.squares[from] & (DIAGONAL_BIT | STRAIGHT_BIT) ? -delta_ray_step[king - from] : 0;
}

}  // namespace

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

    uint64_t checking = 0;
    for (uint64_t men = reaching_pieces(board, CELL_TO_SQUARE64[king], other); men != 0; men &= men - 1) {
        const Square64 s = std::countr_zero(men);
        if ((ray_between(SQUARE64_TO_CELL[s], king) & board.occupied) == 0) checking |= uint64_t{1} << s;
    }
    if (checking != 0 && (checking & (checking - 1)) == 0) {
        if (n < 2) add_checker(info, n, board, SQUARE64_TO_CELL[std::countr_zero(checking)], king);
    } else if (checking != 0) {
        // The first two in list order. Only positions set up from odd FEN
        // text have more than two checkers; two already leave the king
        // nothing but to move, so the rest are dropped.
        for (const int* p = board.piece_list[other] + 1; *p && n < 2; ++p)
            if (checking & cell_bit(*p)) add_checker(info, n, board, *p, king);
    }
    info.checker_count = n;
    info.checker_cells[n] = 0;
    info.checker_directions[n] = 0;
}

bool is_pinned(const Board& board, Cell cell, int colour) {
    const Cell king = board.piece_list[colour][0];
    const int d = RAY_OF_DELTA[RAY_DELTA_OFFSET + cell - king];
    if (d == RAY_NONE) return false;
    const int enemy = colour ^ 1;
    const uint64_t* kinds = board.kind_occupied;
    const int slider_kind = RAY_IS_DIAGONAL[d] ? KIND_INDEX[WHITE_BISHOP] : KIND_INDEX[WHITE_ROOK];
    const uint64_t sliders = kinds[KIND_INDEX[WHITE_QUEEN] + enemy] | kinds[slider_kind + enemy];
    // Usually no enemy slider of the line's kind stands on it beyond the king.
    for (uint64_t men = RAY_MASK[d][CELL_TO_SQUARE64[king]] & sliders; men != 0; men &= men - 1) {
        const Cell from = SQUARE64_TO_CELL[std::countr_zero(men)];
        if ((ray_between(from, king) & board.occupied) == cell_bit(cell)) return true;
    }
    return false;
}
