#include <cstdio>

#include "board/board.h"
#include "board/fen.h"
#include "eval/eval.h"
#include "eval/trace.h"
#include "tools/tools.h"

namespace {

constexpr int FEN_BUFFER_SIZE = 4096;
constexpr int WIDEST = 30000;

}  // namespace

int eval_main(int argc, char** argv) {
    static char fen[FEN_BUFFER_SIZE];
    if (argc <= 2) {
        snprintf(fen, sizeof fen, "%s", START_FEN);
    } else {
        // The FEN may come as one argument or as its six fields.
        int used = 0;
        for (int i = 2; i < argc && used < FEN_BUFFER_SIZE - 1; ++i)
            used += snprintf(fen + used, sizeof fen - used, i > 2 ? " %s" : "%s", argv[i]);
    }
    // The evaluation's share of the one-time initialisation; the trace has
    // no use for the transposition table.
    eval_tables_init();
    static Board board;
    board_from_fen(board, fen);

    EvalTrace trace;
    eval_position_traced(board, -WIDEST, WIDEST, trace);
    eval_trace_print(board, fen, trace);
    printf("Evaluation: %d\n", eval_position(board, -WIDEST, WIDEST));
    return 0;
}
