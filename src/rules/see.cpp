#include "rules/see.h"

#include <bit>

#include "rules/attack.h"
#include "rules/movegen.h"

namespace {

constexpr int KING_VALUE = 10000;
constexpr int PAWN_VALUE = 100;
constexpr int QUEEN_GAIN = 900;

inline int colour_of(int code) { return (code & BLACK_BIT) ? BLACK : WHITE; }

// Every man of the colour but the one on `skip` attacking the target
// directly, pieces in list order (the king included), then the pawns. The
// list order decides which of two men of one code the exchange spends first.
void collect_attackers(AttackerList& list, const Board& board, int colour, Cell target, Cell skip) {
    const int* squares = board.squares;
    const Square64 s = CELL_TO_SQUARE64[target];
    uint64_t men = reaching_pieces(board, s, colour) | (REACH.king[s] & board.kind_occupied[KIND_INDEX[WHITE_KING] + colour]);
    if (skip != 0) men &= ~cell_bit(skip);
    uint32_t listed = 0;
    for (; men != 0; men &= men - 1) {
        const Cell from = SQUARE64_TO_CELL[std::countr_zero(men)];
        if ((ray_between(from, target) & board.occupied) == 0) listed |= uint32_t{1} << board.list_index[from];
    }
    const int* pieces = board.piece_list[colour];
    for (; listed != 0; listed &= listed - 1) attacker_insert(list, pieces[std::countr_zero(listed)], board);
    const int pawn = pawn_code_of(colour);
    const Cell behind = target - pawn_step(colour);
    if (behind + 1 != skip && squares[behind + 1] == pawn) attacker_insert(list, behind + 1, board);
    if (behind - 1 != skip && squares[behind - 1] == pawn) attacker_insert(list, behind - 1, board);
}

inline Cell take_cheapest(AttackerList& list) { return list.cells[--list.count]; }

}  // namespace

void attacker_insert(AttackerList& list, Cell cell, const Board& board) {
    const int code = board.squares[cell];
    int i = list.count;
    while (i > 0 && board.squares[list.cells[i - 1]] < code) {
        list.cells[i] = list.cells[i - 1];
        --i;
    }
    list.cells[i] = cell;
    ++list.count;
}

void add_xray(AttackerList lists[2], const Board& board, Cell cell, Cell target) {
    const int step = delta_ray_step[target - cell];
    if (step == 0) return;
    Cell x = cell - step;
    while (board.squares[x] == 0) x -= step;
    const int code = board.squares[x];
    if (code & direction_slider_mask[step]) attacker_insert(lists[colour_of(code)], x, board);
}

int see_exchange(AttackerList lists[2], const Board& board, int colour, Cell target, int value) {
    AttackerList& list = lists[colour];
    if (list.count == 0) return 0;
    const Cell attacker = take_cheapest(list);
    add_xray(lists, board, attacker, target);
    if (value == KING_VALUE) return KING_VALUE;
    int next = PIECE_VALUE[board.squares[attacker]];
    if (next == PAWN_VALUE && PROMOTION_RANK[target]) {
        next = PIECE_VALUE[WHITE_QUEEN];
        value += QUEEN_GAIN;
    }
    const int result = value - see_exchange(lists, board, colour ^ 1, target, next);
    return result > 0 ? result : 0;
}

// The exchange value, or with SIGN_ONLY a value of the same sign (below 0
// exactly when the exchange loses).
template <bool SIGN_ONLY>
int see_play(Move move, const Board& board) {
    const int* squares = board.squares;
    const Cell from = move_from_cell(move);
    const Cell to = move_to_cell(move);
    int mover = squares[from];
    const int me = colour_of(mover);
    const int opp = me ^ 1;
    if (move_is_promotion(move)) mover = move_promotion_piece(move);
    const int mover_value = PIECE_VALUE[mover];

    AttackerList lists[2];
    lists[0].count = 0;
    lists[1].count = 0;
    add_xray(lists, board, from, to);

    // A castling king's target may hold its own rook.
    int gain = move_is_castle(move) ? 0 : PIECE_VALUE[squares[to]];
    if (move_is_promotion(move)) gain += mover_value - PAWN_VALUE;
    if (move_is_en_passant(move)) {
        gain += PAWN_VALUE;
        add_xray(lists, board, to ^ 16, to);
    }

    if constexpr (SIGN_ONLY) {
        // The same test as below for the cheapest recapturer of all, an
        // enemy pawn, before the enemy pieces are gathered.
        const int pawn = pawn_code_of(opp);
        const Cell behind = to - pawn_step(opp);
        if (!PROMOTION_RANK[to] && mover_value - PAWN_VALUE > gain &&
            (squares[behind + 1] == pawn || squares[behind - 1] == pawn))
            return -1;
    }
    // The mover has already gone from its cell.
    collect_attackers(lists[opp], board, opp, to, 0);
    if (lists[opp].count == 0) return gain;
    if constexpr (SIGN_ONLY) {
        // Winning back at most the cheapest recapturer cannot make up the
        // mover's loss: no need to gather our own attackers. A pawn
        // recapturing on the last rank is worth more, so that case plays on.
        const int recapturer = PIECE_VALUE[squares[lists[opp].cells[lists[opp].count - 1]]];
        if (!PROMOTION_RANK[to] && mover_value - recapturer > gain) return -1;
    }
    collect_attackers(lists[me], board, me, to, from);

    const Cell attacker = take_cheapest(lists[opp]);
    add_xray(lists, board, attacker, to);
    if (mover_value == KING_VALUE) return gain - KING_VALUE;
    int value = PIECE_VALUE[squares[attacker]];
    int at_stake = mover_value;
    if (value == PAWN_VALUE && PROMOTION_RANK[to]) {
        value = PIECE_VALUE[WHITE_QUEEN];
        at_stake += QUEEN_GAIN;
    }
    int result = at_stake - see_exchange(lists, board, me, to, value);
    if (result < 0) result = 0;
    return gain - result;
}

int see_move(Move move, const Board& board) { return see_play<false>(move, board); }

bool see_not_losing(Move move, const Board& board) { return see_play<true>(move, board) >= 0; }
