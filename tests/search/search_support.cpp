#include "search/search_support.h"

#include <climits>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "eval/eval_support.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/tt.h"
#include "support/board_check.h"

void search_test_reset() {
    static bool built = false;
    if (!built) {
        built = true;
        test_tables_init();
        tt_allocate(1);
        test_eval_tables_init();
    }
    tt_clear();
    ordering_clear();
    search_reset();
    // The periodic check would read the test binary's standard input.
    search_state.nodes_to_check = INT_MAX;
}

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
