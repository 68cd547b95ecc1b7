/*
 * Keeps one Engine for the whole test process and hands its main worker and transposition table to
 * the tests. search_test_reset has to run first, because the two accessors go through the pointer
 * that it fills. search_board stands apart from the engine and only builds positions.
 */
#include "search/search_support.h"

#include <climits>
#include <cstring>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "eval/eval_support.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"
#include "support/board_check.h"

namespace {

Engine* engine = nullptr;

}  // namespace

SearchWorker& search_test_reset(bool frontier_pruning) {
    if (engine == nullptr) {
        engine = new Engine();
        engine->settings.hash_megabytes = 1;
        engine->prepare();
    }
    SearchWorker& worker = engine->main();
    engine->clear_table();
    // The records a search would set up, with no limits and no stop.
    SharedSearch& shared = *worker.shared;
    shared.limits = SearchLimits{};
    shared.limits.frontier_pruning = frontier_pruning;
    shared.stop_requested = false;
    worker_init(worker, shared);
    // The routines are chosen from the limits, so frontier_pruning must be set by now.
    worker.routines = search_routines(shared.limits);
    ordering_clear(worker.ordering);
    // The periodic check would read the test binary's standard input.
    worker.nodes_to_check = INT_MAX;
    return worker;
}

SearchWorker& search_test_worker() { return engine->main(); }

TransTable& search_test_table() { return engine->table(); }

Board search_board(const char* fen, const char* moves) {
    Board board = board_of(fen);
    char text[8];
    while (*moves != 0) {
        while (*moves == ' ') ++moves;
        // Stopping at seven characters leaves room in text for the terminating zero.
        int length = 0;
        while (moves[length] != 0 && moves[length] != ' ' && length < 7) ++length;
        if (length == 0) break;
        std::memcpy(text, moves, length);
        text[length] = 0;
        moves += length;
        UndoRecord undo;
        // Each move text is read against the board the earlier moves produced, so parsing and
        // playing must alternate.
        move_make(board, move_from_text(text, board), undo);
    }
    return board;
}

std::string rule_set_name(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Frontier" : "Design"; }
