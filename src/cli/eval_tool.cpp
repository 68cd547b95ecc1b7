#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "rules/fen.h"
#include "eval/eval.h"
#include "eval/nnue.h"
#include "eval/trace.h"
#include "cli/cli.h"

namespace {

constexpr int FEN_BUFFER_SIZE = 4096;
constexpr int WIDEST = 30000;

}  // namespace

int eval_main(int argc, char** argv) {
    static char fen[FEN_BUFFER_SIZE];
    // "eval neural [FEN]": the embedded network's value alone.
    const bool neural = argc > 2 && strcmp(argv[2], "neural") == 0;
    if (neural) {
        --argc;
        ++argv;
    }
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

    if (neural) {
        static NnueNetwork network;
        static NnueStack stack;
        std::string reason;
        if (!nnue_load_embedded(network, reason)) {
            fprintf(stderr, "eval: the embedded network is refused: %s\n", reason.c_str());
            return 1;
        }
        nnue_stack_reset(stack, network, board);
        printf("Neural evaluation: %d\n", nnue_evaluate(stack, board));
        return 0;
    }
    EvalTrace trace;
    eval_position_traced(board, -WIDEST, WIDEST, trace);
    eval_trace_print(board, fen, trace);
    printf("Evaluation: %d\n", eval_position(board, -WIDEST, WIDEST));
    return 0;
}
