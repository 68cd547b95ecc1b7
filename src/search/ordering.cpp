/*
 * Ranks moves so that promising ones are searched first, and learns from how they turn out.
 * score_moves and order_root_moves give moves 16-bit values for sort_moves, while record_best_move
 * and record_cutoff feed killers, history and try counts back into the shared OrderingTables. The
 * tables must go through ordering_clear before use, and the board must stand in the position
 * before the move, since moves are classified by the men on it.
 */
#include "search/ordering.h"

#include <cassert>

#include "rules/see.h"
#include "search/tt.h"

namespace {

// Halving keeps the table's proportions while making room to grow again.
void history_halve(OrderingTables& tables) {
    for (uint16_t& score : tables.history) score = static_cast<uint16_t>((score + 1) / 2);
}

void count_try(OrderingTables& tables, int index, bool hit) {
    uint16_t& tries = tables.history_tries[index];
    uint16_t& hits = tables.history_hits[index];
    if (hit) ++hits;
    ++tries;
    // Both counts halve together, so their ratio survives: 4096 hits in 16384 tries become 2048 in
    // 8192. Rounding up keeps tries above zero and hits no greater than tries.
    if (tries >= HISTORY_LIMIT) {
        hits = static_cast<uint16_t>((hits + 1) / 2);
        tries = static_cast<uint16_t>((tries + 1) / 2);
    }
}

} // namespace

void ordering_clear(OrderingTables& tables) {
    for (auto& pair : tables.killers) pair[0] = pair[1] = MOVE_NONE;
    for (int i = 0; i < HISTORY_SIZE; ++i) {
        tables.history[i] = 0;
        // Starting at one hit in one try gives an untried move the full ratio and keeps the
        // division in picker_next away from zero.
        tables.history_hits[i] = 1;
        tables.history_tries[i] = 1;
        tables.counter_moves[i] = MOVE_NONE;
    }
}

int mvv_lva(Move move, const Board& board) {
    if (move_is_en_passant(move)) return 5;
    const int captured = board.squares[SQUARE64_TO_CELL[move_to(move)]];
    if (captured != 0) {
        const int mover = board.squares[SQUARE64_TO_CELL[move_from(move)]];
        return 6 * PIECE_TYPE[captured] - PIECE_TYPE[mover] + 5;
    }
    // Promotion without capture: knight 1 .. queen 4, minus 5.
    return ((move >> 12) & 3) - 4;
}

bool capture_is_good(Move move, const Board& board) {
    if (move_is_en_passant(move)) return true;
    const int captured = board.squares[SQUARE64_TO_CELL[move_to(move)]];
    if (move_is_promotion(move)) {
        // A promotion to anything but a queen counts as bad, even when it captures.
        if ((move & 0xF000) != MOVE_FLAG_PROMOTE_Q) return false;
        return captured != 0 || see_not_losing(move, board);
    }
    const int mover = board.squares[SQUARE64_TO_CELL[move_from(move)]];
    // Winning at least the mover's own value cannot lose material even if the mover is retaken, so
    // the exchange evaluation is skipped.
    if (PIECE_VALUE[captured] >= PIECE_VALUE[mover]) return true;
    return see_not_losing(move, board);
}

int score_capture(Move move, const Board& board) {
    const int b = mvv_lva(move, board);
    return capture_is_good(move, board) ? b + ORDER_GOOD_CAPTURE : b + ORDER_BAD_CAPTURE;
}

void score_moves(const OrderingTables& tables, MoveList& list, const Board& board, int height, Move hash_move) {
    if (list.size < 2) return;
    assert(height >= 0 && height < KILLER_HEIGHTS);
    const Move killer1 = tables.killers[height][0];
    const Move killer2 = tables.killers[height][1];
    for (int i = 0; i < list.size; ++i) {
        const Move m = list.moves[i];
        int value;
        if (m == hash_move) {
            value = ORDER_HASH_MOVE;
        } else if (!move_is_quiet(m, board)) {
            value = score_capture(m, board);
        } else if (m == killer1) {
            value = ORDER_KILLER_1;
        } else if (m == killer2) {
            value = ORDER_KILLER_2;
        } else {
            // With history below its limit of 16384, a quiet move reaches -7617 at most: under the
            // killers' 3 and 4, but above the bad captures near -28000.
            value = tables.history[history_index(m, board)] + ORDER_QUIET;
        }
        list.values[i] = static_cast<int16_t>(value);
    }
}

void sort_moves(MoveList& list) {
    // Insertion from the end: each pair moves right only past strictly
    // greater values, so equal values keep their order.
    for (int i = list.size - 2; i >= 0; --i) {
        const Move move = list.moves[i];
        const int16_t value = list.values[i];
        int j = i;
        for (; j + 1 < list.size && list.values[j + 1] > value; ++j) {
            list.moves[j] = list.moves[j + 1];
            list.values[j] = list.values[j + 1];
        }
        list.moves[j] = move;
        list.values[j] = value;
    }
}

void record_best_move(OrderingTables& tables, Move move, int depth_plies, int height, const Board& board) {
    if (!move_is_quiet(move, board)) return;
    assert(height >= 0 && height < KILLER_HEIGHTS);
    Move* killers = tables.killers[height];
    // Only a different move shifts the pair, so one move never fills both slots; a repeat of the
    // second killer swaps the two.
    if (move != killers[0]) {
        killers[1] = killers[0];
        killers[0] = move;
    }
    uint16_t& score = tables.history[history_index(move, board)];
    const int raised = score + depth_plies * depth_plies;
    score = static_cast<uint16_t>(raised);
    if (raised >= HISTORY_LIMIT) history_halve(tables);
}

void record_cutoff(OrderingTables& tables, const Move* played, int count, Move best_move, const Board& board) {
    for (int i = 0; i < count - 1; ++i)
        if (move_is_quiet(played[i], board)) count_try(tables, history_index(played[i], board), false);
    count_try(tables, history_index(best_move, board), true);
}

void order_root_moves(const OrderingTables& tables, TransTable& table, MoveList& list, const Board& board) {
    // From-square, then to-square, then knight, bishop, rook, queen.
    for (int i = 0; i < list.size; ++i) {
        const Move m = list.moves[i];
        // The negated key makes the highest-first sort run in ascending square order. It reaches
        // 4095 * 4 + 3 = 16383 at most, which fits int16_t.
        list.values[i] = static_cast<int16_t>(-((m & 0xFFF) * 4 + ((m >> 12) & 3)));
    }
    sort_moves(list);

    TransProbe probe;
    const Move hash_move = tt_probe(table, board.key, probe) ? probe.move : MOVE_NONE;
    if (list.size < 2) return;
    score_moves(tables, list, board, 0, hash_move);
    // The sort is stable, so moves with equal scores keep the canonical order from above, whatever
    // order the list arrived in.
    sort_moves(list);
}
