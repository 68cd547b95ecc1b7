#include <cstdio>
#include <cstring>
#include <memory>

#include "search/startup.h"
#include "tools/tools.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
    // The input test of the search polls descriptor 0, so the stream must
    // never read ahead of the line being consumed.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    // The command-line tools' output is read by scripts and testing
    // frameworks: their own lines only, so the banner is the engine's alone.
    const bool tool = argc > 1;
    if (!tool) printf("%s UCI based on Brantle 2.0\n", ENGINE_NAME);

    engine_tables_init();

    if (argc > 1 && strcmp(argv[1], "perft") == 0) return perft_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "eval") == 0) return eval_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "bench") == 0) return bench_main(argc, argv);
    if (tool) {
        fprintf(stderr, "velmora: unknown command \"%s\"\n", argv[1]);
        return 1;
    }

    // The session holds two boards and two command lines: too large for the stack.
    auto session = std::make_unique<UciSession>();
    uci_session_init(*session);
    uci_loop(*session);
}
