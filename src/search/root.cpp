#include "search/root.h"

#include <cinttypes>
#include <csetjmp>

#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/check.h"
#include "rules/legal.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/search.h"
#include "search/tt.h"
#include "shell/shell.h"

BestLine best_line;

// A root move that leads the next by this much after iteration 1 is easy.
constexpr int EASY_MOVE_MARGIN = 150;
// A best line this far below the previous iteration's value is a fall.
constexpr int VALUE_DROP_MARGIN = 50;
constexpr int LINE_TEXT_SIZE = 512;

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

void line_store_in_table(const Move* line, Board& board) {
    if (line[0] == MOVE_NONE || line[0] == MOVE_NULL) return;
    UndoRecord undo;
    move_make(board, line[0], undo);
    line_store_in_table(line + 1, board);
    move_unmake(board, line[0], undo);
    tt_store_move(board.key, line[0]);
}

static void write_move(char* text, Move move) {
    if (move == MOVE_NONE) {
        text[0] = '0', text[1] = '0', text[2] = '0', text[3] = '0', text[4] = 0;
        return;
    }
    move_to_text(move, text, 8);
}

void report_best_line() {
    progress_update();
    char text[LINE_TEXT_SIZE];
    int used = 0;
    text[0] = 0;
    for (const Move* move = best_line.line; *move != MOVE_NONE; ++move) {
        int separator = used > 0 ? 1 : 0;
        if (LINE_TEXT_SIZE - used - separator < 6) break;
        if (separator) text[used++] = ' ';
        move_to_text(*move, text + used, LINE_TEXT_SIZE - used);
        while (text[used] != 0) ++used;
    }

    const SearchProgress& progress = search_progress;
    int mate = mate_distance(best_line.value);
    const char* bound_word = best_line.bound == BOUND_LOWER   ? " lowerbound"
                             : best_line.bound == BOUND_UPPER ? " upperbound"
                                                              : "";
    uci_write("info depth %d seldepth %d score %s %d%s time %.0f nodes %" PRId64 " pv %s", best_line.depth,
              progress.max_height, mate != 0 ? "mate" : "cp", mate != 0 ? mate : best_line.value, bound_word,
              progress.elapsed * 1000.0, progress.nodes, text);

    if (best_line.depth <= 1) return;
    if (best_line.value <= root_list.previous_value - VALUE_DROP_MARGIN) {
        root_list.value_dropped = true;
        root_list.easy_move = false;
        root_list.stop_soon = false;
    } else {
        root_list.value_dropped = false;
    }
}

void report_current_move() {
    progress_update();
    if (search_progress.elapsed < 1.0) return;
    char text[8];
    write_move(text, root_list.current_move);
    uci_write("info currmove %s currmovenumber %d", text, root_list.current_index + 1);
}

void report_bestmove() {
    const SearchProgress& progress = search_progress;
    uci_write("info time %.0f nodes %" PRId64 " nps %.0f cpuload %.0f", progress.elapsed * 1000.0, progress.nodes,
              progress.nps, progress.cpu_load * 1000.0);
    uci_write("info hashfull %.0f", tt_fill_report());
    char best[8];
    write_move(best, best_line.move);
    if (best_line.move != MOVE_NONE && best_line.line[0] == best_line.move && move_valid(best_line.line[1])) {
        char ponder[8];
        write_move(ponder, best_line.line[1]);
        uci_write("bestmove %s ponder %s", best, ponder);
    } else {
        uci_write("bestmove %s", best);
    }
}

int root_search(MoveList& list, Board& board, int depth, bool full_window) {
    ++search_progress.nodes;
    --search_state.nodes_to_check;

    for (int i = 0; i < list.size; ++i) list.values[i] = SCORE_NONE;
    int best = SCORE_NONE;
    int alpha = -SCORE_MATE;
    int side = board.side_to_move;
    bool in_check = is_attacked(board, board.piece_list[side][0], side ^ 1);
    Move child_line[LINE_CAPACITY];

    for (int i = 0; i < list.size; ++i) {
        Move move = list.moves[i];
        root_list.iteration = depth / ONE_PLY;
        root_list.current_move = move;
        root_list.current_index = i;
        root_list.move_count = list.size;
        report_current_move();

        bool extend = (in_check && list.size == 1) || move_gives_check(move, board);
        int new_depth = extend ? depth : depth - ONE_PLY;

        UndoRecord undo;
        move_make(board, move, undo);
        int value;
        if (full_window || best == SCORE_NONE) {
            value = -search_node(board, -SCORE_MATE, -alpha, new_depth, 1, child_line, NODE_PV, 0);
        } else {
            value = -search_node(board, -alpha - 1, -alpha, new_depth, 1, child_line, NODE_CUT, 0);
            if (value > alpha) {
                root_list.best_changed = true;
                root_list.easy_move = false;
                root_list.stop_soon = false;
                report_current_move();
                value = -search_node(board, -SCORE_MATE, -alpha, new_depth, 1, child_line, NODE_PV, 0);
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
            report_best_line();
        }
        best = value;
        if (value > alpha) {
            // Iteration 1 keeps the full window, so every root move gets an exact value.
            if (!full_window) alpha = value;
            if (value >= SCORE_MATE) break;
        }
    }

    sort_moves(list);
    if (-SCORE_MATE < best && best < SCORE_MATE) line_store_in_table(best_line.line, board);
    return best;
}

// The iterations of one search; search_run holds the abort point, so its
// own frame changes nothing after setting it.
static void iterate() {
    const SearchLimits& limits = search_limits;
    RootList& root = root_list;
    for (int d = 1; d <= ITERATION_LIMIT; ++d) {
        uci_write("info depth %d", d);
        root.value_dropped = false;
        root.best_changed = false;
        search_progress.board = global_board;

        root_search(root.list, search_progress.board, ONE_PLY * d, d <= 1);

        progress_update();
        uci_write("info depth %d seldepth %d time %.0f nodes %" PRId64 " nps %.0f", d, search_progress.max_height,
                  search_progress.elapsed * 1000.0, search_progress.nodes, search_progress.nps);
        search_state.abort_allowed = true;

        if (d == 1 && root.list.size >= 2 && root.list.values[0] >= root.list.values[1] + EASY_MOVE_MARGIN)
            root.easy_move = true;
        if (d > 1) {
            root.value_dropped_before = root.value_dropped;
            root.value_dropped = false;
        }
        root.previous_value = best_line.value;

        double elapsed = search_progress.elapsed;
        if (limits.depth_capped && d >= limits.depth_cap) root.stop_soon = true;
        if (limits.time_capped) {
            if (elapsed >= limits.time_budget && !root.value_dropped_before) root.stop_soon = true;
            if (elapsed >= 0.2 * limits.time_budget && root.easy_move) root.stop_soon = true;
            if (elapsed >= 0.6 * limits.time_budget && !root.value_dropped_before && !root.best_changed)
                root.stop_soon = true;
        }

        if (search_state.stop_received) return;
        if (root.stop_soon && !limits.ignore_limits) return;
    }
}

void search_run() {
    static MoveList legal;
    gen_legal_moves(legal, global_board);
    if (legal.size < 2) {
        search_limits.depth_capped = true;
        search_limits.depth_cap = 4;
    }

    if (setjmp(search_state.abort_point) != 0) {
        progress_update();
        return;
    }

    root_list.list = legal;
    search_progress.board = global_board;
    timer_reset(search_progress.timer);
    timer_start(search_progress.timer);
    tt_new_generation();
    ordering_clear();
    order_root_moves(root_list.list, search_progress.board);
    iterate();
}
