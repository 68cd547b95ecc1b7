#include "search/root.h"

#include <algorithm>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "rules/position.h"
#include "search/ordering.h"
#include "search/node.h"
#include "search/search.h"
#include "search/stop.h"
#include "search/strength.h"
#include "search/tt.h"

// The pruned search's first window, from this iteration on.
constexpr int ASPIRATION_WINDOW = 25;
constexpr int ASPIRATION_MIN_DEPTH = 5;
// A root move that leads the next by this much after iteration 1 is easy.
constexpr int EASY_MOVE_MARGIN = 150;
// A best line this far below the previous iteration's value is a fall.
constexpr int VALUE_DROP_MARGIN = 50;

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
void set_best_line(SearchWorker& worker, Move move, int value, Bound bound, int depth, const Move* child_line) {
    BestLine& best = worker.best;
    best.move = move;
    best.value = value;
    best.bound = bound;
    best.depth = depth / ONE_PLY;
    line_prepend(best.line, child_line, move);
    line_keep_legal(best.line, worker.board);
}

// A root move's search: its value, and whether that value is exact.
struct RootResult {
    int value;
    bool exact;
};

// The pass's window and best value so far.
struct RootPass {
    int depth;
    int lines;         // 1, or the lines that get an exact value
    bool full_window;  // every move gets an exact value (iteration 1)
    int alpha;
    int best;
    int beta;          // a value here ends the pass as a lower bound
};

// The single line: the first move with a full window, every later one with
// a zero window and a full window again when it beats the best. A later
// move that beats the best cancels an easy move and a planned stop.
RootResult search_best_move(SearchWorker& worker, const RootPass& pass, int new_depth, Move* child_line) {
    const int alpha = pass.alpha;
    if (pass.full_window || pass.best == SCORE_NONE)
        return {-worker.routines.node(worker, -pass.beta, -alpha, new_depth, 1, child_line, NODE_PV, 0), true};
    const int value = -worker.routines.node(worker, -alpha - 1, -alpha, new_depth, 1, child_line, NODE_CUT, 0);
    if (worker.aborted || value <= alpha) return {value, true};
    RootList& root = worker.root;
    root.best_changed = true;
    root.easy_move = false;
    root.stop_soon = false;
    announce_current_move(worker);
    return {-worker.routines.node(worker, -pass.beta, -alpha, new_depth, 1, child_line, NODE_PV, 0), true};
}

// Several lines: the first `lines` moves get a full window, every later one
// a zero window at the value of the weakest kept line and a full window
// again when it beats that value, so each kept line has an exact value.
RootResult search_line_move(SearchWorker& worker, const RootPass& pass, int new_depth, Move* child_line) {
    if (worker.root_line_count < pass.lines)
        return {-worker.routines.node(worker, -SCORE_MATE, SCORE_MATE, new_depth, 1, child_line, NODE_PV, 0), true};
    const int alpha = worker.root_lines[pass.lines - 1].value;
    const int value = -worker.routines.node(worker, -alpha - 1, -alpha, new_depth, 1, child_line, NODE_CUT, 0);
    if (worker.aborted || value <= alpha) return {value, false};
    announce_current_move(worker);
    return {-worker.routines.node(worker, -SCORE_MATE, SCORE_MATE, new_depth, 1, child_line, NODE_PV, 0), true};
}

// Takes the single line's result of the i-th move; true when the pass ends
// (a mate found).
bool take_best_move(SearchWorker& worker, RootPass& pass, int i, int value, const Move* child_line) {
    MoveList& list = worker.root.list;
    const int alpha = pass.alpha;
    list.values[i] = static_cast<int16_t>(value <= alpha ? -SCORE_MATE : value < SCORE_MATE ? value : SCORE_MATE);
    if (value <= pass.best) return false;
    if (pass.best == SCORE_NONE || value > alpha) {
        const Bound bound = value <= alpha ? BOUND_UPPER : value >= pass.beta ? BOUND_LOWER : BOUND_EXACT;
        set_best_line(worker, list.moves[i], value, bound, pass.depth, child_line);
        announce_best_line(worker);
    }
    pass.best = value;
    if (value <= alpha) return false;
    // Iteration 1 keeps the full window, so every root move gets an exact value.
    if (!pass.full_window) pass.alpha = value;
    return value >= pass.beta;
}

// Takes one of several lines' results of the i-th move: an exact value joins
// the kept lines, and a new best cancels an easy move and a planned stop.
void take_line_move(SearchWorker& worker, RootPass& pass, int i, const RootResult& result, const Move* child_line) {
    MoveList& list = worker.root.list;
    RootList& root = worker.root;
    const Move move = list.moves[i];
    list.values[i] = static_cast<int16_t>(result.exact ? result.value : -SCORE_MATE);
    if (!result.exact) return;
    keep_root_line(worker, move, result.value, child_line, pass.lines);
    if (result.value <= pass.best) return;
    if (pass.best != SCORE_NONE) {
        root.best_changed = true;
        root.easy_move = false;
        root.stop_soon = false;
    }
    pass.best = result.value;
    set_best_line(worker, move, result.value, BOUND_EXACT, pass.depth, child_line);
    announce_best_line(worker, false);
}

}  // namespace

int root_search(SearchWorker& worker, int depth, bool full_window, int alpha, int beta) {
    MoveList& list = worker.root.list;
    Board& board = worker.board;
    // Helpers search one line: the reported lines are the main thread's.
    const int lines = worker.helper_index != 0 ? 1 : std::min(worker.shared->limits.multipv, list.size);
    RootPass pass{depth, lines, full_window, alpha, SCORE_NONE, beta};

    worker.routines.start(worker);
    const bool in_check = start_root_pass(worker);
    if (lines > 1) worker.root_line_count = 0;
    const bool single_reply = in_check && list.size == 1 && worker.shared->limits.single_reply_extension;
    Move child_line[LINE_CAPACITY];

    for (int i = 0; i < list.size; ++i) {
        const Move move = list.moves[i];
        const int new_depth = enter_root_move(worker, i, depth, single_reply);
        UndoRecord undo;
        worker.routines.make(worker, move, undo);
        const RootResult result = lines > 1 ? search_line_move(worker, pass, new_depth, child_line)
                                            : search_best_move(worker, pass, new_depth, child_line);
        worker.routines.unmake(worker, move, undo);
        // A search that must end leaves the pass as it is.
        if (worker.aborted) return 0;
        if (lines > 1) take_line_move(worker, pass, i, result, child_line);
        else if (take_best_move(worker, pass, i, result.value, child_line)) break;
    }

    sort_moves(list);
    if (lines > 1) worker.shared->listener->root_lines_found(worker);
    const int best = pass.best;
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
        if (worker.aborted) return;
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

// The iterations of one search, until a stop rule or an abandon ends them.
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
        if (worker.aborted) return;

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

        worker.finished = worker.best;
        if (search_stop_rules(worker, d, true)) return;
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
        if (worker.aborted) return;
        worker.finished = worker.best;
    }
}

// A node limit is checked often enough to overshoot it by at most 1 % or
// 100 nodes, so fixed-node games stay close to their count; the helpers
// search as fast as the main thread, so with them every thread checks as
// many times more often.
static int node_check_period(const SharedSearch& shared) {
    const int threads = 1 + shared.helper_count;
    const int64_t period = std::clamp<int64_t>(shared.limits.node_cap / 100, 100, CHECK_PERIOD) / threads;
    return static_cast<int>(std::max<int64_t>(period, 1));
}

void helper_search(SharedSearch& shared, SearchWorker& worker, const Board& position) {
    worker_init(worker, shared);
    worker.routines = search_routines(shared.limits);
    // A helper looks for the stop at every node, so that helpers beyond the
    // free cores still leave as soon as they run, and reports its nodes as
    // often as the main thread checks its node cap.
    worker.check_period = 1;
    worker.nodes_to_check = 1;
    const SearchLimits& limits = shared.limits;
    if (limits.nodes_capped) {
        worker.publish_period = node_check_period(shared);
        worker.nodes_to_publish = worker.publish_period;
        if (!limits.ignore_limits) worker.leave_at_nodes = std::max<int64_t>(limits.node_cap, 1);
    }
    worker.board = position;
    if (limits.game_repetition_rule) worker.tree_history_start = position.history_size;
    gen_legal_moves(worker.root.list, worker.board);
    keep_only_root_moves(worker.root.list, shared.limits.root_moves);
    ordering_clear(worker.ordering);
    order_root_moves(worker.ordering, shared.table, worker.root.list, worker.board);
    iterate_helper(worker, position);
    worker_publish_nodes(worker);
}

// The main thread's line stands unless a helper completed a deeper
// iteration that also values the position higher; that line is then
// reported as the best before the move. With several lines the move is the
// first reported line's, so the main thread's.
static void adopt_helper_line(SearchWorker& worker, const BestLine& line) {
    if (worker.shared->limits.multipv > 1) return;
    if (line.depth <= worker.best.depth || line.value <= worker.best.value) return;
    worker.best = line;
    progress_update(worker);
    worker.shared->listener->best_line_found(worker);
}

// With several lines the best move is the first reported line's: a search
// cut inside an iteration goes back to the last complete one, and one cut
// in its first iteration reports the lines it has.
static void keep_reported_lines(SearchWorker& worker) {
    if (worker.shared->limits.multipv < 2 || worker.root.list.size < 2) return;
    if (worker.finished.move != MOVE_NONE) {
        worker.best = worker.finished;
    } else if (worker.root_line_count > 0) {
        progress_update(worker);
        worker.shared->listener->root_lines_found(worker);
    }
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

void search_prepare(SharedSearch& shared, SearchWorker& worker, const Board& position, const SearchLimits& limits) {
    shared.limits = limits;
    shared.stop_requested = false;
    shared.searched_nodes = 0;
    worker_init(worker, shared);
    worker.routines = search_routines(shared.limits);

    RootList& root = worker.root;
    worker.board = position;
    if (limits.game_repetition_rule) worker.tree_history_start = position.history_size;
    gen_legal_moves(root.list, worker.board);
    if (root.list.size < 2) {
        shared.limits.depth_capped = true;
        shared.limits.depth_cap = 4;
    }
    keep_only_root_moves(root.list, limits.root_moves);
    if (limits.nodes_capped) {
        worker.check_period = node_check_period(shared);
        worker.nodes_to_check = worker.check_period;
    } else if (limits.time_capped) {
        worker.check_period = CLOCK_CHECK_FIRST;
        worker.nodes_to_check = CLOCK_CHECK_FIRST;
    }
    timer_reset(shared.clock);
    timer_start(shared.clock);
    tt_new_generation(shared.table);
}

void search_iterate(SearchWorker& worker, const Board& position) {
    ordering_clear(worker.ordering);
    order_root_moves(worker.ordering, worker.shared->table, worker.root.list, worker.board);
    iterate(worker, position);
    keep_reported_lines(worker);
}

void search_finish(SearchWorker& worker, const BestLine* helper_line) {
    if (helper_line != nullptr) adopt_helper_line(worker, *helper_line);
    if (worker.shared->limits.strength_limited) strength_finish(worker);
    progress_update(worker);
}

void search_ponderhit(SharedSearch& shared) { shared.limits.ignore_limits = false; }
