// review-positions: the positions of every readable game of a PGN file, for
// the measurements of tools/review/measure.py. One line per position:
//   GAME PLY LEGAL_MOVES FEN ; UCI_MOVE   (UCI_MOVE "-" after the last move)
#include <cstdio>
#include <memory>
#include <string>

#include "rules/fen.h"
#include "board/makemove.h"
#include "review/pgn.h"
#include "rules/legal.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: review-positions FILE.pgn\n");
        return 2;
    }
    FILE* stream = fopen(argv[1], "rb");
    if (stream == nullptr) return 1;
    std::string text;
    char buffer[65536];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, got);
    fclose(stream);
    const PgnFile file = pgn_read(text);
    auto board = std::make_unique<Board>();
    for (const PgnGame& game : file.games) {
        if (!game.error.empty()) continue;
        pgn_start_board(game, *board, nullptr);
        for (size_t ply = 0; ply <= game.moves.size(); ++ply) {
            MoveList legal;
            gen_legal_moves(legal, *board);
            char move[8] = "-";
            if (ply < game.moves.size()) move_to_text(game.moves[ply].move, *board, game.chess960, move, sizeof move);
            // The board keeps no move number; a reference engine's model may
            // depend on it, so the FEN carries the game's own.
            std::string fen = board_to_fen(*board, CASTLING_X_FEN);
            fen.resize(fen.rfind(' ') + 1);
            const int number = pgn_first_move_number(game) + (static_cast<int>(ply) + (pgn_black_starts(game) ? 1 : 0)) / 2;
            printf("%d %zu %d %s%d ; %s\n", game.number, ply, legal.size, fen.c_str(), number, move);
            if (ply == game.moves.size()) break;
            UndoRecord undo;
            move_make(*board, game.moves[ply].move, undo);
        }
    }
    return 0;
}
