#include "rules/check.h"

#include <initializer_list>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/movegen.h"

namespace {

constexpr int SLIDER_BITS = DIAGONAL_BIT | STRAIGHT_BIT;

inline void append(MoveList& list, Cell from, Cell to) {
    list.moves[list.size++] = cell_move(from, to);
}

}  // namespace

bool move_gives_check(Move move, Board& board) {
    const int other = board.side_to_move ^ 1;
    // The geometry below assumes one man leaving `from` and standing unchanged on `to`; moves with
    // either of these bits set are played out instead.
    if (move & 0xC000) {
        UndoRecord undo;
        move_make(board, move, undo);
        const bool check = is_attacked(board, board.piece_list[other][0], other ^ 1);
        move_unmake(board, move, undo);
        return check;
    }
    const Cell king = board.piece_list[other][0];
    const Cell from = move_from_cell(move);
    const Cell to = move_to_cell(move);
    // The mover still stands on `from`, which therefore blocks the walk.
    if (attacks_from(board, board.squares[from], to, king)) return true;
    // An uncovered check: asked for the other side's king, is_pinned looks for the mover's own
    // sliders behind `from`. The man must also leave the line; a `to` on no line with the king has
    // step 0, which differs too.
    return is_pinned(board, from, other) && delta_ray_step[king - to] != delta_ray_step[king - from];
}

void add_if_check(MoveList& list, Move move, Board& board) {
    UndoRecord undo;
    move_make(board, move, undo);
    // Read after the move is made, so this is the side that may now be in check.
    const int side = board.side_to_move;
    if (is_attacked(board, board.piece_list[side][0], side ^ 1)) list.moves[list.size++] = move;
    move_unmake(board, move, undo);
}

namespace {

// The steps of the quiet checks are functions for their names: the
// quiescence asks for them at its first ply.
#define CHECK_STEP [[gnu::always_inline]] inline

// The own men that alone stand between an own slider and the enemy king,
// 0-terminated: one at most per slider.
CHECK_STEP void discovery_candidates(const Board& board, Cell* candidates) {
    const int me = board.side_to_move;
    const int my_bit = me == WHITE ? WHITE_BIT : BLACK_BIT;
    const int* squares = board.squares;
    const Cell king = board.piece_list[me ^ 1][0];
    int candidate_count = 0;
    for (const int* entry = board.piece_list[me] + 1; *entry; ++entry) {
        const Cell from = *entry;
        const int delta = king - from;
        const int step = delta_ray_step[delta];
        if (step == 0 || (delta_attack_mask[delta] & squares[from]) == 0) continue;
        Cell blocker = from + step;
        while (squares[blocker] == 0) blocker += step;
        if ((squares[blocker] & my_bit) == 0) continue;
        Cell x = blocker + step;
        while (squares[x] == 0) x += step;
        if (x == king) candidates[candidate_count++] = blocker;
    }
    candidates[candidate_count] = 0;
}

// The quiet moves of the candidates that leave their line and so uncover
// a check.
CHECK_STEP void gen_discovered_checks(MoveList& list, const Board& board, const Cell* candidates) {
    const int me = board.side_to_move;
    const int* squares = board.squares;
    const Cell king = board.piece_list[me ^ 1][0];
    const int up = pawn_step(me);
    for (const Cell* c = candidates; *c; ++c) {
        const Cell from = *c;
        const int code = squares[from];
        const int line = delta_ray_step[from - king];
        if (piece_is_pawn(code)) {
            if (cell_rank(from) == PAWN_SEVENTH_ROW[me]) continue;
            // Both steps stay on the file, so one line test serves the two; a
            // pawn uncovering along its own file gives nothing.
            const Cell ahead = from + up;
            if (squares[ahead] != 0 || delta_ray_step[ahead - king] == line) continue;
            append(list, from, ahead);
            if (cell_rank(from) == PAWN_START_ROW[me] && squares[ahead + up] == 0)
                append(list, from, ahead + up);
        } else if (code & SLIDER_BITS) {
            // Along the line a queen or a like slider checks by itself.
            for (const int* d = PIECE_DELTAS[code]; *d; ++d)
                for (Cell to = from + *d; squares[to] == 0; to += *d) append(list, from, to);
        } else {
            for (const int* d = PIECE_DELTAS[code]; *d; ++d) {
                const Cell to = from + *d;
                if (squares[to] == 0 && delta_ray_step[to - king] != line) append(list, from, to);
            }
        }
    }
}

// The quiet moves of the other pieces to cells from which they attack the
// king themselves.
CHECK_STEP void gen_direct_checks(MoveList& list, const Board& board, const Cell* candidates) {
    const int me = board.side_to_move;
    const int* squares = board.squares;
    const Cell king = board.piece_list[me ^ 1][0];
    for (const int* entry = board.piece_list[me] + 1; *entry; ++entry) {
        const Cell from = *entry;
        bool candidate = false;
        for (const Cell* c = candidates; *c; ++c) candidate |= *c == from;
        if (candidate) continue;
        const int code = squares[from];
        if (code & SLIDER_BITS) {
            for (const int* d = PIECE_DELTAS[code]; *d; ++d)
                for (Cell to = from + *d; squares[to] == 0; to += *d)
                    if (attacks_from(board, code, to, king)) append(list, from, to);
        } else if (code & KNIGHT_BIT) {
            for (const int* d = PIECE_DELTAS[code]; *d; ++d) {
                const Cell to = from + *d;
                if (squares[to] == 0 && (delta_attack_mask[king - to] & KNIGHT_BIT)) append(list, from, to);
            }
        }
    }
}

// Pushes onto the two cells from which a pawn attacks the king; those
// cells are never on the last rank.
CHECK_STEP void gen_pawn_checks(MoveList& list, const Board& board) {
    const int me = board.side_to_move;
    const int* squares = board.squares;
    const Cell king = board.piece_list[me ^ 1][0];
    const int up = pawn_step(me);
    const int pawn = pawn_code_of(me);
    for (const Cell target : {king - up + 1, king - up - 1}) {
        if (squares[target - up] == pawn) {
            if (squares[target] == 0) append(list, target - up, target);
        } else if (squares[target - 2 * up] == pawn && cell_rank(target - 2 * up) == PAWN_START_ROW[me] &&
                   squares[target] == 0 && squares[target - up] == 0) {
            append(list, target - 2 * up, target);
        }
    }
}

#undef CHECK_STEP

}  // namespace

void gen_quiet_checks(MoveList& list, const Board& board) {
    Cell candidates[17];
    discovery_candidates(board, candidates);
    gen_discovered_checks(list, board, candidates);
    gen_direct_checks(list, board, candidates);
    gen_pawn_checks(list, board);
}
