/*
 * Counts the move tree below a position, split by root move. perft_main checks the depth and the
 * FEN, then makes each legal root move on one shared board, has perft count the rest one ply
 * shallower, and takes the move back. The printed total is the sum of those counts, so a position
 * without legal moves prints only the summary with 0.
 */
#include <cinttypes>
#include <cstdio>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/legal.h"
#include "rules/perft.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "cli/cli.h"

namespace {

constexpr int PERFT_MAX_DEPTH = 64;
constexpr int FEN_TEXT_SIZE = 512;

}  // namespace

int perft_main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: velmora perft DEPTH [FEN]\n");
        return 1;
    }
    int depth = 0;
    if (!parse_int_in_range(argv[2], 1, PERFT_MAX_DEPTH, depth)) {
        fprintf(stderr, "perft: bad depth \"%s\" (1 to %d)\n", argv[2], PERFT_MAX_DEPTH);
        return 1;
    }
    static char fen[FEN_TEXT_SIZE];
    // More than 511 characters are refused, since a cut FEN could describe another position.
    if (argc > 3 && !cli_join_arguments(argc, argv, 3, fen, FEN_TEXT_SIZE)) {
        fprintf(stderr, "perft: FEN text too long\n");
        return 1;
    }
    static Board board;
    // Any castling notation is read, X-FEN included, and a Chess960 array's
    // castling is written as the king taking its rook, as Chess960 tools do.
    board_from_fen(board, argc > 3 ? fen : START_FEN, true);
    const bool king_takes_rook = !board_castling_standard(board);

    const uint32_t start = clock_ms();
    MoveList list;
    gen_legal_moves(list, board);
    uint64_t total = 0;
    UndoRecord undo;
    for (int i = 0; i < list.size; ++i) {
        const Move move = list.moves[i];
        move_make(board, move, undo);
        const uint64_t nodes = perft(board, depth - 1);
        // Taken back before move_to_text, which then sees the board the move is played from; the
        // next root move needs that same board.
        move_unmake(board, move, undo);
        total += nodes;
        char text[8];
        move_to_text(move, board, king_takes_rook, text, sizeof text);
        printf("%s: %" PRIu64 "\n", text, nodes);
    }
    const uint32_t elapsed = clock_ms() - start;
    printf("\nNodes searched: %" PRIu64 "\n", total);
    printf("Time: %.3f s\n", elapsed / 1000.0);
    // A span of 0 ms prints 0 instead of dividing by it.
    printf("Nodes per second: %.0f\n", elapsed > 0 ? total * 1000.0 / elapsed : 0.0);
    return 0;
}
