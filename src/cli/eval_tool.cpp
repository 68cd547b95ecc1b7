#include <cstdio>

#include "board/board.h"
#include "rules/fen.h"
#include "eval/eval.h"
#include "eval/trace.h"
#include "cli/cli.h"

namespace {

constexpr int FEN_BUFFER_SIZE = 4096;
constexpr int WIDEST = 30000;

}  // namespace

int eval_main(int argc, char** argv) {
    static char fen[FEN_BUFFER_SIZE];
    if (argc <= 2) {
        snprintf(fen, sizeof fen, "%s", START_FEN);
    } else {
        // The FEN may come as one argument or as its six fields; an
        // overlong text is read as far as it fits.
        cli_join_arguments(argc, argv, 2, fen, FEN_BUFFER_SIZE);
    }
    // The trace has no use for the transposition table or the caches.
    static Board board;
    // Any castling notation, X-FEN included.
    board_from_fen(board, fen, true);

    EvalTrace trace;
    eval_position_traced(board, -WIDEST, WIDEST, trace);
    eval_trace_print(board, fen, trace);
    printf("Evaluation: %d\n", eval_position(board, -WIDEST, WIDEST));
    return 0;
}
