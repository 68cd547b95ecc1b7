#include "search/root.h"

#include <csetjmp>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"

// A root move that leads the next by this much after iteration 1 is easy.
constexpr int EASY_MOVE_MARGIN = 150;
// A best line this far below the previous iteration's value is a fall.
constexpr int VALUE_DROP_MARGIN = 50;

int mate_distance(int value) {
    if (value > SCORE_MATE_BOUND) return (SCORE_MATE + 1 - value) / 2;
    if (value < -SCORE_MATE_BOUND) return -((SCORE_MATE + value) / 2);
    return 0;
}

void line_keep_legal(Move* line, Board& board) {
    if (line[0] == MOVE_NONE) return;
    MoveList legal;
    gen_legal_moves(legal, board);
    bool found = false;
    for (int i = 0; i < legal.size && !found; ++i) found = legal.moves[i] == line[0];
    if (!found) {
        line[0] = MOVE_NONE;
        return;
    }
    UndoRecord undo;
    move_make(board, line[0], undo);
    line_keep_legal(line + 1, board);
    move_unmake(board, line[0], undo);
}

void line_store_in_table(TransTable& table, const Move* line, Board& board) {
    if (line[0] == MOVE_NONE || line[0] == MOVE_NULL) return;
    UndoRecord undo;
    move_make(board, line[0], undo);
    line_store_in_table(table, line + 1, board);
    move_unmake(board, line[0], undo);
    tt_store_move(table, board.key, line[0]);
}

namespace {

// The root starts on a move: the peer hears of it after the first second.
void announce_current_move(SearchWorker& worker) {
    progress_update(worker);
    if (worker.elapsed < 1.0) return;
    worker.shared->listener->current_move(worker);
}

// A new best line: reported, then weighed against the previous
// iteration's value. A fall of the value cancels an easy move and a
// planned stop.
void announce_best_line(SearchWorker& worker) {
    progress_update(worker);
    worker.shared->listener->best_line_found(worker);
    const BestLine& best = worker.best;
    RootList& root = worker.root;
    if (best.depth <= 1) return;
    if (best.value <= root.previous_value - VALUE_DROP_MARGIN) {
        root.value_dropped = true;
        root.easy_move = false;
        root.stop_soon = false;
    } else {
        root.value_dropped = false;
    }
}

}  // namespace

int root_search(SearchWorker& worker, int depth, bool full_window) {
    ++worker.nodes;
    --worker.nodes_to_check;
    MoveList& list = worker.root.list;
    Board& board = worker.board;
    RootList& root = worker.root;
    BestLine& best_line = worker.best;

    for (int i = 0; i < list.size; ++i) list.values[i] = SCORE_NONE;
    int best = SCORE_NONE;
    int alpha = -SCORE_MATE;
    int side = board.side_to_move;
    bool in_check = is_attacked(board, board.piece_list[side][0], side ^ 1);
    Move child_line[LINE_CAPACITY];

    for (int i = 0; i < list.size; ++i) {
        Move move = list.moves[i];
        root.iteration = depth / ONE_PLY;
        root.current_move = move;
        root.current_index = i;
        announce_current_move(worker);

        bool extend = (in_check && list.size == 1) || move_gives_check(move, board);
        int new_depth = extend ? depth : depth - ONE_PLY;

        UndoRecord undo;
        move_make(board, move, undo);
        int value;
        if (full_window || best == SCORE_NONE) {
            value = -search_node(worker, -SCORE_MATE, -alpha, new_depth, 1, child_line, NODE_PV, 0);
        } else {
            value = -search_node(worker, -alpha - 1, -alpha, new_depth, 1, child_line, NODE_CUT, 0);
            if (value > alpha) {
                root.best_changed = true;
                root.easy_move = false;
                root.stop_soon = false;
                announce_current_move(worker);
                value = -search_node(worker, -SCORE_MATE, -alpha, new_depth, 1, child_line, NODE_PV, 0);
            }
        }
        move_unmake(board, move, undo);

        list.values[i] = static_cast<int16_t>(value <= alpha ? -SCORE_MATE : value < SCORE_MATE ? value : SCORE_MATE);

        if (value <= best) continue;
        if (best == SCORE_NONE || value > alpha) {
            best_line.move = move;
            best_line.value = value;
            best_line.bound = value <= alpha ? BOUND_UPPER : value >= SCORE_MATE ? BOUND_LOWER : BOUND_EXACT;
            best_line.depth = depth / ONE_PLY;
            line_prepend(best_line.line, child_line, move);
            line_keep_legal(best_line.line, board);
            announce_best_line(worker);
        }
        best = value;
        if (value > alpha) {
            // Iteration 1 keeps the full window, so every root move gets an exact value.
            if (!full_window) alpha = value;
            if (value >= SCORE_MATE) break;
        }
    }

    sort_moves(list);
    if (-SCORE_MATE < best && best < SCORE_MATE) line_store_in_table(*worker.table, best_line.line, board);
    return best;
}

// The iterations of one search; search_start holds the abort point, so its
// own frame changes nothing after setting it.
static void iterate(SearchWorker& worker, const Board& position) {
    SharedSearch& shared = *worker.shared;
    const SearchLimits& limits = shared.limits;
    RootList& root = worker.root;
    for (int d = 1; d <= ITERATION_LIMIT; ++d) {
        shared.listener->iteration_started(d);
        root.value_dropped = false;
        root.best_changed = false;
        worker.board = position;

        root_search(worker, ONE_PLY * d, d <= 1);

        progress_update(worker);
        shared.listener->iteration_finished(worker, d);
        worker.abort_allowed = true;

        if (d == 1 && root.list.size >= 2 && root.list.values[0] >= root.list.values[1] + EASY_MOVE_MARGIN)
            root.easy_move = true;
        if (d > 1) {
            root.value_dropped_before = root.value_dropped;
            root.value_dropped = false;
        }
        root.previous_value = worker.best.value;

        double elapsed = worker.elapsed;
        if (limits.depth_capped && d >= limits.depth_cap) root.stop_soon = true;
        if (limits.time_capped) {
            if (elapsed >= limits.time_budget && !root.value_dropped_before) root.stop_soon = true;
            if (elapsed >= 0.2 * limits.time_budget && root.easy_move) root.stop_soon = true;
            if (elapsed >= 0.6 * limits.time_budget && !root.value_dropped_before && !root.best_changed)
                root.stop_soon = true;
        }

        if (shared.stop_requested) return;
        if (root.stop_soon && !limits.ignore_limits) return;
    }
}

void search_start(SharedSearch& shared, SearchWorker& worker, const Board& position, const SearchLimits& limits) {
    shared.limits = limits;
    shared.stop_requested = false;
    worker_init(worker, shared);

    RootList& root = worker.root;
    worker.board = position;
    gen_legal_moves(root.list, worker.board);
    if (root.list.size < 2) {
        shared.limits.depth_capped = true;
        shared.limits.depth_cap = 4;
    }

    if (setjmp(worker.abort_point) == 0) {
        timer_reset(shared.clock);
        timer_start(shared.clock);
        tt_new_generation(shared.table);
        ordering_clear(worker.ordering);
        order_root_moves(worker.ordering, shared.table, root.list, worker.board);
        iterate(worker, position);
    }
    progress_update(worker);
}
