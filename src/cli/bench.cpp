/*
 * Searches a fixed list of positions one after another with a single engine, printing a line for
 * each and then the total nodes and the speed. bench_main reads the optional depth and pruning
 * word, fixes the settings that could vary between machines, and empties the table before each
 * search, so that no result leans on the one before. The node total thus depends on the search
 * alone, while the speed depends on the clock. write_score makes the score column of each line.
 */
#include "cli/bench.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "rules/fen.h"
#include "board/move.h"
#include "search/engine.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "cli/cli.h"

// Adding, dropping or editing an entry changes the node total, so totals compare only between
// equal lists. The extern declaration in bench.h gives this const array external linkage, which it
// would otherwise lack.
const char* const BENCH_POSITIONS[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR w KQkq - 0 5",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3",
    "rnbqkbnr/pppp1ppp/4p3/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 2",
    // Middlegames
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 11",
    "r2q1rk1/pp2ppbp/2n3p1/2pP4/2P1P1b1/2N2N2/PP2BPPP/R1BQK2R w KQ - 1 9",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NPP2/2N1B3/PPP1B1PP/R2Q1RK1 w - - 0 12",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NPP2/P1N1B3/1PPQB1PP/R4R1K w - - 0 15",
    // Tactics
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    // Endgames with few men
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/8/8/4k3/8/8/8/4K2R w K - 0 1",
    "8/8/8/8/4k3/8/4P3/4K3 w - - 0 1",
    "8/8/4k3/8/3r4/8/2Q5/3K4 w - - 0 1",
    "8/5k2/3b2p1/1p1P3p/1P3B1P/6K1/8/8 w - - 0 1",
    "8/3k4/2n5/1p1p4/1P1P4/3N4/3K4/8 b - - 0 1",
    "8/5pk1/6p1/8/1R6/r4PP1/6K1/8 w - - 0 1",
    "8/8/8/8/8/2k5/8/KBN5 w - - 0 1",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    // One legal move, a mate in one, and a side already mated
    "3k4/8/8/8/8/8/3r4/r3K3 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",
    "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
};

// Derived from the array, so a new entry needs no second edit.
const int BENCH_POSITION_COUNT = sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0];

namespace {

// "cp 25", "mate 3", "mate -2", or "none" for a position without moves.
void write_score(char* text, int size, const SearchResult& result) {
    // Tested before the score, so a position without moves shows "none" whatever score the search
    // gave it.
    if (result.move == MOVE_NONE) {
        snprintf(text, size, "none");
        return;
    }
    // 0 stands for a score that is no mate; the sign of any other distance is printed as it is.
    const int mate = mate_distance(result.score);
    if (mate != 0) snprintf(text, size, "mate %d", mate);
    else snprintf(text, size, "cp %d", result.score);
}

}  // namespace

int bench_main(int argc, char** argv) {
    int depth = BENCH_DEPTH;
    int next = 2;
    // A first word other than "pruning" has to be a depth. So "bench pruning" keeps BENCH_DEPTH,
    // and "bench 12 pruning" sets both; `next` moves on only when a depth was read.
    if (argc > next && strcmp(argv[next], BENCH_PRUNING_WORD) != 0) {
        if (!parse_int_in_range(argv[next], 1, ITERATION_LIMIT, depth)) {
            fprintf(stderr, "bench: bad depth \"%s\" (1 to %d)\n", argv[next], ITERATION_LIMIT);
            return 1;
        }
        ++next;
    }
    const bool pruning = argc > next && strcmp(argv[next], BENCH_PRUNING_WORD) == 0;

    // Without a listener the engine reports nothing and reads no commands,
    // so the bench runs the same with any standard input.
    Engine engine;
    // One thread and the same table size on every machine, whatever a
    // default may become.
    engine.settings.threads = 1;
    engine.settings.hash_megabytes = BENCH_HASH_MEGABYTES;
    engine.prepare();
    Board position;

    engine.settings.frontier_pruning = pruning;
    // Value-initialised, so the depth is the only field set to anything but its default.
    SearchRequest request{};
    request.depth = depth;
    // Left unseeded on purpose of repeatability: a default-constructed generator yields the same
    // sequence on every run.
    std::mt19937_64 random;

    int64_t total_nodes = 0;
    const uint32_t start = clock_ms();
    for (int i = 0; i < BENCH_POSITION_COUNT; ++i) {
        // Each position starts as after "ucinewgame"; the search clears the
        // ordering tables itself.
        engine.clear_table();
        // Any castling notation, read and written as perft does.
        board_from_fen(position, BENCH_POSITIONS[i], true);
        const SearchResult result = engine.search(position, limits_build(request, engine.settings, position, random));
        total_nodes += result.nodes;

        // Stays "none" for a position without a move, such as the last of the list.
        char move[8] = "none";
        if (result.move != MOVE_NONE)
            move_to_text(result.move, position, !board_castling_standard(position), move, sizeof move);
        char score[24];
        write_score(score, sizeof score, result);
        // Five columns hold the longest coordinate move, a promotion such as "e7e8q". PRId64
        // matches int64_t on every platform.
        printf("%2d/%d %-5s %-9s %10" PRId64 " nodes  %s\n", i + 1, BENCH_POSITION_COUNT, move, score,
               result.nodes, BENCH_POSITIONS[i]);
    }
    // Unsigned subtraction stays right when the counter wraps once: from 4294967290 to 10 is 16
    // ms.
    const uint32_t elapsed = clock_ms() - start;

    // Multiplied before dividing to keep the fraction: 500 nodes in 2000 ms give 250 per second. A
    // run of 0 ms counts as 1.
    const int64_t nps = total_nodes * 1000 / (elapsed > 0 ? elapsed : 1);
    printf("%" PRId64 " nodes %" PRId64 " nps\n", total_nodes, nps);
    return 0;
}
