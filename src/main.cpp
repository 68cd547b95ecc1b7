#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "eval/trace.h"
#include "rules/perft.h"
#include "search/bench.h"
#include "search/records.h"
#include "search/tt.h"
#include "search/startup.h"
#include "uci/options.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
    // The input test of the search polls descriptor 0, so the stream must
    // never read ahead of the line being consumed.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    // The command-line tools' output is read by scripts and testing
    // frameworks: their own lines only, so the banner is the engine's alone.
    const bool tool = argc > 1;
    if (!tool) printf("Velmora 0.93 UCI based on Brantle 2.0\n");

    options_load_defaults();
    engine_tables_init();

    if (argc > 1 && strcmp(argv[1], "perft") == 0) return perft_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "eval") == 0) return eval_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "bench") == 0) return bench_main(argc, argv);
    if (tool) {
        fprintf(stderr, "velmora: unknown command \"%s\"\n", argv[1]);
        return 1;
    }

    tt_init();
    uci_state = {};
    search_reset();
    board_from_fen(global_board, START_FEN);
    uci_loop();
}
