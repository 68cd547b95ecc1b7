#include "rules/legal.h"

#include <initializer_list>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/movegen.h"

namespace {

inline void append(MoveList& list, Cell from, Cell to, int flags = 0) {
    list.moves[list.size++] = static_cast<Move>(cell_move(from, to) | flags);
}

// The piece on `from` attacks `target` along an open line (or by a jump).
inline bool piece_reaches(const Board& board, Cell from, Cell target) {
    return attacks_from(board, board.squares[from], from, target);
}

// Whether the en-passant capture from `from` onto `target` leaves the king
// attacked. Only lines through the two cells it empties can open, so they are
// walked with those cells empty and the target occupied. Besides the pin of
// the capturing pawn, this catches the captured pawn uncovering a slider,
// which only positions set up from FEN text can hold.
bool en_passant_exposes_king(const Board& board, Cell king, Cell from, Cell target) {
    const int* squares = board.squares;
    const Cell captured = target ^ 16;
    const int enemy_bit = board.side_to_move == WHITE ? BLACK_BIT : WHITE_BIT;
    for (const Cell vacated : {from, captured}) {
        const int step = delta_ray_step[vacated - king];
        if (step == 0) continue;
        Cell x = king + step;
        while (x != target && (squares[x] == 0 || x == from || x == captured)) x += step;
        if (x == target) continue;
        const int code = squares[x];
        if ((code & enemy_bit) && (code & direction_slider_mask[step])) return true;
    }
    return false;
}

// Some slider of the colour stands on a line through the cell that it moves
// along, whatever lies between.
inline bool slider_lined_up(const Board& board, Cell cell, int colour) {
    constexpr int SLIDERS = DIAGONAL_BIT | STRAIGHT_BIT;
    for (const int* entry = board.piece_list[colour] + 1; *entry; ++entry)
        if (delta_attack_mask[cell - *entry] & board.squares[*entry] & SLIDERS) return true;
    return false;
}

}  // namespace

bool is_legal(Move move, Board& board) {
    const int side = board.side_to_move;
    const int other = side ^ 1;
    const Cell from = move_from_cell(move);
    const Cell to = move_to_cell(move);
    if (move_is_en_passant(move)) {
        UndoRecord undo;
        move_make(board, move, undo);
        const bool attacked = is_attacked(board, board.piece_list[side][0], other);
        move_unmake(board, move, undo);
        return !attacked;
    }
    // The king is still on its cell: harmless, as the side is not in check.
    if (board.squares[from] & KING_BIT) return !is_attacked(board, to, other);
    if (!is_pinned(board, from, side)) return true;
    const Cell king = board.piece_list[side][0];
    return delta_ray_step[king - to] == delta_ray_step[king - from];
}

namespace {

// The steps of an evasion are functions for their names: the search asks
// for evasions at every node in check.
#define EVASION_STEP [[gnu::always_inline]] inline

// The king's steps to cells not attacked. A step straight away from a
// sliding checker stays on its line; the king, still on its cell, would
// hide that from is_attacked. True when stop_at_first found one.
EVASION_STEP bool evasion_king_steps(MoveList& list, const Board& board, const CheckInfo& check_info, bool legal,
                                     bool stop_at_first) {
    const int side = board.side_to_move;
    const int other = side ^ 1;
    const int enemy_bit = side == WHITE ? BLACK_BIT : WHITE_BIT;
    const int* squares = board.squares;
    const Cell king = board.piece_list[side][0];
    const int away0 = -check_info.checker_directions[0];
    const int away1 = -check_info.checker_directions[1];
    for (const int* d = king_directions; *d; ++d) {
        const int step = *d;
        if (step == away0 || step == away1) continue;
        const Cell to = king + step;
        const int target = squares[to];
        if (target != 0 && (target & enemy_bit) == 0) continue;
        if (legal && is_attacked(board, to, other)) continue;
        if (stop_at_first) return true;
        append(list, king, to);
    }
    return false;
}

// The captures of the single checker: by a pawn, en passant, by a piece.
EVASION_STEP bool evasion_captures(MoveList& list, const Board& board, Cell checker, bool legal,
                                   bool stop_at_first) {
    const int side = board.side_to_move;
    const int* squares = board.squares;
    const Cell king = board.piece_list[side][0];
    const int up = pawn_step(side);
    const int pawn = pawn_code_of(side);
    for (const Cell from : {checker - up + 1, checker - up - 1}) {
        if (squares[from] != pawn) continue;
        if (legal && is_pinned(board, from, side)) continue;
        if (stop_at_first) return true;
        add_pawn_move(list, from, checker);
    }

    const Cell ep = board.ep_square;
    if (ep != 0 && checker == (ep ^ 16)) {
        const Cell beside = ep - up;
        for (const Cell from : {beside + 1, beside - 1}) {
            if (squares[from] != pawn) continue;
            if (legal && en_passant_exposes_king(board, king, from, ep)) continue;
            if (stop_at_first) return true;
            append(list, from, ep, MOVE_FLAG_EN_PASSANT);
        }
    }

    for (const int* entry = board.piece_list[side] + 1; *entry; ++entry) {
        const Cell from = *entry;
        if (!piece_reaches(board, from, checker)) continue;
        if (legal && is_pinned(board, from, side)) continue;
        if (stop_at_first) return true;
        append(list, from, checker);
    }
    return false;
}

// The men that step between the king and a sliding checker: a pawn's push
// or double push, any piece that reaches a cell of the line.
EVASION_STEP bool evasion_blocks(MoveList& list, const Board& board, const CheckInfo& check_info, Cell checker,
                                 bool legal, bool stop_at_first) {
    const int toward = check_info.checker_directions[0];
    if (toward == 0) return false;
    const int side = board.side_to_move;
    const int* squares = board.squares;
    const Cell king = board.piece_list[side][0];
    const int up = pawn_step(side);
    const int pawn = pawn_code_of(side);
    for (Cell block = king + toward; block != checker; block += toward) {
        const Cell behind = block - up;
        if (squares[behind] == pawn) {
            if (!legal || !is_pinned(board, behind, side)) {
                if (stop_at_first) return true;
                add_pawn_move(list, behind, block);
            }
        } else if (squares[behind] == 0 && cell_rank(block) == PAWN_FOURTH_ROW[side] &&
                   squares[behind - up] == pawn) {
            if (!legal || !is_pinned(board, behind - up, side)) {
                if (stop_at_first) return true;
                append(list, behind - up, block);
            }
        }
        for (const int* entry = board.piece_list[side] + 1; *entry; ++entry) {
            const Cell from = *entry;
            if (!piece_reaches(board, from, block)) continue;
            if (legal && is_pinned(board, from, side)) continue;
            if (stop_at_first) return true;
            append(list, from, block);
        }
    }
    return false;
}

#undef EVASION_STEP

}  // namespace

bool gen_evasions(MoveList& list, const Board& board, const CheckInfo& check_info,
                  bool legal, bool stop_at_first) {
    list.size = 0;
    if (evasion_king_steps(list, board, check_info, legal, stop_at_first)) return true;
    if (check_info.checker_count >= 2) return false;
    const Cell checker = check_info.checker_cells[0];
    if (evasion_captures(list, board, checker, legal, stop_at_first)) return true;
    return evasion_blocks(list, board, check_info, checker, legal, stop_at_first);
}

namespace {

// The legality pass over the pseudo-legal list of a side not in check, with
// the pin test made once per man (each man's moves come together in the
// list) and only when an enemy slider is lined up with the king at all.
// Moves are told apart by their from bits. With KEEP the legal moves are
// packed to the front of the list; the result is their number.
template <bool KEEP>
int legal_pass(MoveList& list, Board& board) {
    const int side = board.side_to_move;
    const Cell king = board.piece_list[side][0];
    const int king_bits = cell_square(king) << 6;
    const bool pins_possible = slider_lined_up(board, king, side ^ 1);
    if (!KEEP && !pins_possible) {
        // Only king moves and en-passant captures can then be illegal: the
        // king's come first (it heads the piece list) and last (castling),
        // en passant just before castling.
        int count = list.size;
        int i = 0;
        for (; i < list.size && (list.moves[i] & 0x0FC0) == king_bits; ++i)
            count -= is_attacked(board, move_to_cell(list.moves[i]), side ^ 1);
        for (int j = list.size - 1; j >= i && (list.moves[j] & 0x4000); --j) {
            const Move move = list.moves[j];
            const bool legal = move_is_en_passant(move) ? is_legal(move, board)
                                                        : !is_attacked(board, move_to_cell(move), side ^ 1);
            count -= !legal;
        }
        return count;
    }
    int last_bits = -1;
    Cell from = 0;
    bool pinned = false;
    int kept = 0;
    for (int i = 0; i < list.size; ++i) {
        const Move move = list.moves[i];
        const int bits = move & 0x0FC0;
        bool legal = true;
        if (bits == king_bits) {
            legal = !is_attacked(board, move_to_cell(move), side ^ 1);
        } else if (move_is_en_passant(move)) {
            legal = is_legal(move, board);
        } else if (pins_possible) {
            if (bits != last_bits) {
                last_bits = bits;
                from = square_cell(bits >> 6);
                pinned = delta_ray_step[king - from] != 0 && is_pinned(board, from, side);
            }
            legal = !pinned || delta_ray_step[king - move_to_cell(move)] == delta_ray_step[king - from];
        }
        if (!legal) continue;
        if constexpr (KEEP) {
            list.moves[kept] = move;
            list.values[kept] = list.values[i];
        }
        ++kept;
    }
    return kept;
}

}  // namespace

void gen_legal_moves(MoveList& list, Board& board) {
    CheckInfo check_info;
    check_info_build(check_info, board);
    if (check_info.checker_count > 0) {
        gen_evasions(list, board, check_info, true, false);
        return;
    }
    gen_pseudo_moves(list, board);
    list.size = legal_pass<true>(list, board);
}

int count_legal_moves(Board& board) {
    CheckInfo check_info;
    check_info_build(check_info, board);
    MoveList list;
    if (check_info.checker_count > 0) {
        gen_evasions(list, board, check_info, true, false);
        return list.size;
    }
    gen_pseudo_moves(list, board);
    return legal_pass<false>(list, board);
}

bool is_mated(const Board& board) {
    CheckInfo check_info;
    check_info_build(check_info, board);
    if (check_info.checker_count == 0) return false;
    MoveList list;
    return !gen_evasions(list, board, check_info, true, true);
}

bool bare_king_stalemated(const Board& board, int colour) {
    if (board.pawn_count[colour] > 0) return false;
    const Cell king = board.piece_list[colour][0];
    if (king != A1 && king != H1 && king != A8 && king != H8) return false;
    const int other = colour ^ 1;
    const int enemy_bit = colour == WHITE ? BLACK_BIT : WHITE_BIT;
    for (const int* d = king_directions; *d; ++d) {
        const Cell to = king + *d;
        const int target = board.squares[to];
        if (target != 0 && (target & enemy_bit) == 0) continue;
        if (!is_attacked(board, to, other)) return false;
    }
    return true;
}
