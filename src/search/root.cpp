#include "search/root.h"

#include <algorithm>
#include <csetjmp>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "rules/position.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/tt.h"

// The pruned search's first window, from this iteration on.
constexpr int ASPIRATION_WINDOW = 25;
constexpr int ASPIRATION_MIN_DEPTH = 5;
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
    if (!move_is_legal(line[0], board)) {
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
    if (worker.helper_index != 0) return;
    progress_update(worker);
    if (worker.elapsed < 1.0) return;
    worker.shared->listener->current_move(worker);
}

// A new best line: reported (unless the iteration's lines are reported
// together at its end), then weighed against the previous iteration's
// value. A fall of the value cancels an easy move and a planned stop.
void announce_best_line(SearchWorker& worker, bool report = true) {
    if (worker.helper_index != 0) return;
    progress_update(worker);
    if (report) worker.shared->listener->best_line_found(worker);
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

// Keeps the exact result of a root move among the iteration's best lines,
// in order, best first; a later equal value goes behind.
void keep_root_line(SearchWorker& worker, Move move, int value, const Move* child_line, int limit) {
    int at = worker.root_line_count;
    while (at > 0 && worker.root_lines[at - 1].value < value) --at;
    if (at >= limit) return;
    const int last = std::min(worker.root_line_count, limit - 1);
    for (int i = last; i > at; --i) worker.root_lines[i] = worker.root_lines[i - 1];
    if (worker.root_line_count < limit) ++worker.root_line_count;
    RootLine& kept = worker.root_lines[at];
    kept.move = move;
    kept.value = value;
    line_prepend(kept.line, child_line, move);
    line_keep_legal(kept.line, worker.board);
}

// The start of a pass over the root moves: the root counts as a node and
// no move has a value yet. Returns whether the side to move is in check.
bool start_root_pass(SearchWorker& worker) {
    ++worker.nodes;
    --worker.nodes_to_check;
    MoveList& list = worker.root.list;
    for (int i = 0; i < list.size; ++i) list.values[i] = SCORE_NONE;
    const Board& board = worker.board;
    const int side = board.side_to_move;
    return is_attacked(board, board.piece_list[side][0], side ^ 1);
}

// The root turns to its i-th move; returns the depth the move is searched
// to: a check, or the single reply to one, is searched a ply deeper.
int enter_root_move(SearchWorker& worker, int i, int depth, bool single_reply) {
    RootList& root = worker.root;
    const Move move = root.list.moves[i];
    root.iteration = depth / ONE_PLY;
    root.current_move = move;
    root.current_index = i;
    announce_current_move(worker);
    const bool extend = single_reply || move_gives_check(move, worker.board);
    return extend ? depth : depth - ONE_PLY;
}

// Makes the move and its child line the iteration's best line.
void set_best_line(SearchWorker& worker, Move move, int value, int bound, int depth, const Move* child_line) {
    BestLine& best = worker.best;
    best.move = move;
    best.value = value;
    best.bound = bound;
    best.depth = depth / ONE_PLY;
    line_prepend(best.line, child_line, move);
    line_keep_legal(best.line, worker.board);
}

// The root pass with several principal variations: the first `lines` moves
// get a full window, every later one a zero window at the value of the
// weakest kept line and a full window again when it beats that value, so
// each kept line has an exact value.
int root_search_lines(SearchWorker& worker, int depth, int lines) {
    MoveList& list = worker.root.list;
    Board& board = worker.board;
    RootList& root = worker.root;

    const bool in_check = start_root_pass(worker);
    worker.root_line_count = 0;
    int best = SCORE_NONE;
    const bool single_reply = in_check && list.size == 1 && worker.shared->limits.single_reply_extension;
    Move child_line[LINE_CAPACITY];

    for (int i = 0; i < list.size; ++i) {
        const Move move = list.moves[i];
        const int new_depth = enter_root_move(worker, i, depth, single_reply);

        UndoRecord undo;
        move_make(board, move, undo);
        bool exact = worker.root_line_count < lines;
        int value;
        if (exact) {
            value = -search_node(worker, -SCORE_MATE, SCORE_MATE, new_depth, 1, child_line, NODE_PV, 0);
        } else {
            const int alpha = worker.root_lines[lines - 1].value;
            value = -search_node(worker, -alpha - 1, -alpha, new_depth, 1, child_line, NODE_CUT, 0);
            if (value > alpha) {
                announce_current_move(worker);
                value = -search_node(worker, -SCORE_MATE, SCORE_MATE, new_depth, 1, child_line, NODE_PV, 0);
                exact = true;
            }
        }
        move_unmake(board, move, undo);

        list.values[i] = static_cast<int16_t>(exact ? value : -SCORE_MATE);
        if (!exact) continue;
        keep_root_line(worker, move, value, child_line, lines);
        if (value <= best) continue;
        if (best != SCORE_NONE) {
            root.best_changed = true;
            root.easy_move = false;
            root.stop_soon = false;
        }
        best = value;
        set_best_line(worker, move, value, BOUND_EXACT, depth, child_line);
        announce_best_line(worker, false);
    }

    sort_moves(list);
    worker.shared->listener->root_lines_found(worker);
    if (-SCORE_MATE < best && best < SCORE_MATE) line_store_in_table(*worker.table, worker.best.line, board);
    return best;
}

}  // namespace

int root_search(SearchWorker& worker, int depth, bool full_window, int alpha, int beta) {
    // Helpers search one line: the reported lines are the main thread's.
    const int lines = worker.helper_index != 0 ? 1 : std::min(worker.shared->limits.multipv, worker.root.list.size);
    if (lines > 1) return root_search_lines(worker, depth, lines);

    MoveList& list = worker.root.list;
    Board& board = worker.board;
    RootList& root = worker.root;

    const bool in_check = start_root_pass(worker);
    int best = SCORE_NONE;
    const bool single_reply = in_check && list.size == 1 && worker.shared->limits.single_reply_extension;
    Move child_line[LINE_CAPACITY];

    for (int i = 0; i < list.size; ++i) {
        const Move move = list.moves[i];
        const int new_depth = enter_root_move(worker, i, depth, single_reply);

        UndoRecord undo;
        move_make(board, move, undo);
        int value;
        if (full_window || best == SCORE_NONE) {
            value = -search_node(worker, -beta, -alpha, new_depth, 1, child_line, NODE_PV, 0);
        } else {
            value = -search_node(worker, -alpha - 1, -alpha, new_depth, 1, child_line, NODE_CUT, 0);
            if (value > alpha) {
                root.best_changed = true;
                root.easy_move = false;
                root.stop_soon = false;
                announce_current_move(worker);
                value = -search_node(worker, -beta, -alpha, new_depth, 1, child_line, NODE_PV, 0);
            }
        }
        move_unmake(board, move, undo);

        list.values[i] = static_cast<int16_t>(value <= alpha ? -SCORE_MATE : value < SCORE_MATE ? value : SCORE_MATE);

        if (value <= best) continue;
        if (best == SCORE_NONE || value > alpha) {
            const int bound = value <= alpha ? BOUND_UPPER : value >= beta ? BOUND_LOWER : BOUND_EXACT;
            set_best_line(worker, move, value, bound, depth, child_line);
            announce_best_line(worker);
        }
        best = value;
        if (value > alpha) {
            // Iteration 1 keeps the full window, so every root move gets an exact value.
            if (!full_window) alpha = value;
            if (value >= beta) break;
        }
    }

    sort_moves(list);
    if (-SCORE_MATE < best && best < SCORE_MATE) line_store_in_table(*worker.table, worker.best.line, board);
    return best;
}

// The pruned search's iteration: a window around the last value, widened
// on the side that fails until the value falls inside it.
static void aspiration_search(SearchWorker& worker, const Board& position, int d) {
    const int previous = worker.best.value;
    int window = ASPIRATION_WINDOW;
    if (d < ASPIRATION_MIN_DEPTH || previous < -SCORE_MATE_BOUND || previous > SCORE_MATE_BOUND) {
        root_search(worker, ONE_PLY * d, d <= 1);
        return;
    }
    int alpha = std::max(previous - window, -SCORE_MATE);
    int beta = std::min(previous + window, static_cast<int>(SCORE_MATE));
    for (;;) {
        const int value = root_search(worker, ONE_PLY * d, false, alpha, beta);
        window *= 2;
        if (value <= alpha && alpha > -SCORE_MATE) {
            alpha = std::max(value - window, -SCORE_MATE);
        } else if (value >= beta && beta < SCORE_MATE) {
            beta = std::min(value + window, static_cast<int>(SCORE_MATE));
        } else {
            return;
        }
        worker.board = position;
    }
}

// A limited strength chooses among the lines of a complete iteration, so an
// iteration cut short cannot leave it with half its candidates.
static void keep_candidates(SearchWorker& worker, int depth) {
    const int count = std::min(worker.root_line_count, STRENGTH_CANDIDATES);
    if (count == 0) return;
    std::copy(worker.root_lines, worker.root_lines + count, worker.candidate_lines);
    worker.candidate_count = count;
    worker.candidate_depth = depth;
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

        if (limits.frontier_pruning && limits.multipv == 1)
            aspiration_search(worker, position, d);
        else
            root_search(worker, ONE_PLY * d, d <= 1);

        progress_update(worker);
        shared.listener->iteration_finished(worker, d);
        worker.abort_allowed = true;
        if (limits.strength_limited) keep_candidates(worker, d);

        if (d == 1 && root.list.size >= 2 && root.list.values[0] >= root.list.values[1] + EASY_MOVE_MARGIN)
            root.easy_move = true;
        if (d > 1) {
            root.value_dropped_before = root.value_dropped;
            root.value_dropped = false;
        }
        root.previous_value = worker.best.value;

        double elapsed = worker.elapsed;
        if (limits.depth_capped && d >= limits.depth_cap) root.stop_soon = true;
        if (limits.nodes_capped && worker.nodes >= limits.node_cap) root.stop_soon = true;
        if (limits.time_capped) {
            if (elapsed >= limits.time_budget && !root.value_dropped_before) root.stop_soon = true;
            if (elapsed >= 0.2 * limits.time_budget && root.easy_move) root.stop_soon = true;
            if (elapsed >= 0.6 * limits.time_budget && !root.value_dropped_before && !root.best_changed)
                root.stop_soon = true;
        }

        if (shared.stop_requested) return;
        if (root.stop_soon && !limits.ignore_limits) return;
        // A limited strength's caps hold even while pondering.
        const bool level_spent = (limits.depth_capped && d >= limits.depth_cap) ||
                                 (limits.nodes_capped && worker.nodes >= limits.node_cap);
        if (limits.strength_limited && level_spent) return;
    }
}

// Helpers leave out every third iteration, each at another phase, so that at
// any moment the threads are spread over neighbouring depths instead of
// searching one tree in lock-step; a later iteration finds the table filled
// by the others.
static bool helper_skips(int helper_index, int depth) { return (depth + helper_index) % 3 == 0; }

// A helper's iterations: no reports, no stop rules; the main thread ends
// them through the stop request.
static void iterate_helper(SearchWorker& worker, const Board& position) {
    const SearchLimits& limits = worker.shared->limits;
    for (int d = 1; d <= ITERATION_LIMIT; ++d) {
        if (limits.depth_capped && d > limits.depth_cap) return;
        if (helper_skips(worker.helper_index, d)) continue;
        worker.board = position;
        root_search(worker, ONE_PLY * d, d <= 1);
        worker.finished = worker.best;
    }
}

void helper_search(SharedSearch& shared, SearchWorker& worker, const Board& position) {
    worker_init(worker, shared);
    worker.board = position;
    gen_legal_moves(worker.root.list, worker.board);
    keep_only_root_moves(worker.root.list, shared.limits.root_moves);
    if (setjmp(worker.abort_point) == 0) {
        ordering_clear(worker.ordering);
        order_root_moves(worker.ordering, shared.table, worker.root.list, worker.board);
        iterate_helper(worker, position);
    }
    worker.published_nodes.store(worker.nodes, std::memory_order_relaxed);
}

// The main thread's line stands unless a helper completed a deeper
// iteration that also values the position higher; that line is then
// reported as the best before the move. With several lines the move is the
// first reported line's, so the main thread's.
static void adopt_helper_line(SearchWorker& worker) {
    if (worker.shared->limits.multipv > 1) return;
    const BestLine* line = worker.shared->helpers->deepest_finished();
    if (line == nullptr || line->depth <= worker.best.depth || line->value <= worker.best.value) return;
    worker.best = *line;
    progress_update(worker);
    worker.shared->listener->best_line_found(worker);
}

void keep_only_root_moves(MoveList& list, const MoveList& wanted) {
    int kept = 0;
    for (int i = 0; i < list.size; ++i) {
        bool found = false;
        for (int j = 0; j < wanted.size && !found; ++j) found = wanted.moves[j] == list.moves[i];
        if (found) list.moves[kept++] = list.moves[i];
    }
    // None of the wanted moves is legal here: every move is searched.
    if (kept > 0) list.size = kept;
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
    keep_only_root_moves(root.list, limits.root_moves);
    // A node limit is checked often enough to overshoot it by at most 1 %
    // or 100 nodes, so fixed-node games stay close to their count.
    if (limits.nodes_capped) {
        const int64_t period = std::clamp<int64_t>(limits.node_cap / 100, 100, CHECK_PERIOD);
        worker.check_period = static_cast<int>(period);
        worker.nodes_to_check = worker.check_period;
    }

    if (setjmp(worker.abort_point) == 0) {
        timer_reset(shared.clock);
        timer_start(shared.clock);
        tt_new_generation(shared.table);
        if (shared.helpers != nullptr && root.list.size > 0) shared.helpers->start(position);
        ordering_clear(worker.ordering);
        order_root_moves(worker.ordering, shared.table, root.list, worker.board);
        iterate(worker, position);
    }
    if (shared.helpers != nullptr) {
        shared.helpers->stop_and_wait();
        adopt_helper_line(worker);
    }
    if (limits.strength_limited) strength_finish(worker);
    progress_update(worker);
}
