#include "search/search_support.h"

#include <climits>
#include <cstring>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "eval/eval_support.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/tt.h"
#include "support/board_check.h"

namespace {

struct TestSearch {
    SharedSearch shared;
    SearchWorker worker;
    SearchListener quiet;
};

TestSearch* search = nullptr;

}  // namespace

SearchWorker& search_test_reset() {
    if (search == nullptr) {
        search = new TestSearch();
        tt_init(search->shared.table);
        tt_allocate(search->shared.table, 1);
        search->shared.listener = &search->quiet;
        eval_caches_allocate(search->worker.caches);
    }
    SearchWorker& worker = search->worker;
    tt_clear(search->shared.table);
    search->shared.limits = SearchLimits{};
    search->shared.stop_requested = false;
    worker_init(worker, search->shared);
    ordering_clear(worker.ordering);
    // The periodic check would read the test binary's standard input.
    worker.nodes_to_check = INT_MAX;
    return worker;
}

SearchWorker& search_test_worker() { return search->worker; }

TransTable& search_test_table() { return search->shared.table; }

Board search_board(const char* fen, const char* moves) {
    Board board = board_of(fen);
    char text[8];
    while (*moves != 0) {
        while (*moves == ' ') ++moves;
        int length = 0;
        while (moves[length] != 0 && moves[length] != ' ' && length < 7) ++length;
        if (length == 0) break;
        std::memcpy(text, moves, length);
        text[length] = 0;
        moves += length;
        UndoRecord undo;
        move_make(board, move_from_text(text, board), undo);
    }
    return board;
}
