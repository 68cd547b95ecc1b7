#include <cstdio>
#include <cstring>
#include <memory>

#include "shell/version.h"
#include "cli/cli.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
    // The input test of the search polls descriptor 0, so the stream must
    // never read ahead of the line being consumed.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    // Answered before the banner and any start-up work, as a Unix program's
    // --help and --version are: scripts and packagers read them as they are.
    if (argc > 1 && strcmp(argv[1], "--version") == 0) {
        printf("%s %s\n", ENGINE_NAME, ENGINE_VERSION);
        return 0;
    }
    if (argc > 1 && strcmp(argv[1], "--help") == 0) {
        printf("usage: velmora [COMMAND]\n"
               "Without a command, velmora is a UCI chess engine: it reads UCI commands on\n"
               "standard input and answers on standard output. Add it to a chess GUI or a\n"
               "match runner as a UCI engine; type \"uci\" to see its options.\n"
               "\n"
               "Commands:\n"
               "  perft DEPTH [FEN]  count the leaves of the legal move tree DEPTH plies deep\n"
               "  eval [FEN]         print the static evaluation term by term\n"
               "  bench [DEPTH]      search the benchmark positions; last line \"N nodes M nps\"\n"
               "  analyse FILE.pgn   review the games of a PGN file (analyse --help: options)\n"
               "  --help             print this text\n"
               "  --version          print the name and version\n"
               "\n"
               "FEN defaults to the start position. See velmora(6).\n"
               "Velmora is free software under the GNU GPL, version 3 or later (COPYING).\n");
        return 0;
    }
    // The command-line tools' output is read by scripts and testing
    // frameworks: their own lines only, so the banner is the engine's alone.
    const bool tool = argc > 1;
    if (!tool) printf("%s %s UCI based on Brantle 2.0\n", ENGINE_NAME, ENGINE_VERSION);

    if (argc > 1 && strcmp(argv[1], "perft") == 0) return perft_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "eval") == 0) return eval_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "bench") == 0) return bench_main(argc, argv);
    if (argc > 1 && strcmp(argv[1], "analyse") == 0) return analyse_main(argc, argv);
    if (tool) {
        fprintf(stderr, "velmora: unknown command \"%s\"\n", argv[1]);
        return 1;
    }

    // The session holds two boards: too large for the stack.
    auto session = std::make_unique<UciSession>();
    uci_session_init(*session);
    uci_loop(*session);
}
