// texel-positions: the quiet positions of self-play games, each labelled with
// the game's result, for texel-tune. One line per position:
//   FEN;RESULT;GAME   (RESULT 1, 0.5 or 0 for white's score in the game;
//                      GAME the game's number, so the tuner can hold out whole games)
// Skipped: the opening plies, positions in check, positions whose
// quiescence value differs from the static evaluation (a capture or a check
// is pending), and games without a decisive or drawn result.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/makemove.h"
#include "board/score.h"
#include "eval/eval.h"
#include "review/pgn.h"
#include "rules/attack.h"
#include "rules/fen.h"
#include "search/engine.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"
#include "search/worker.h"

namespace {

// The search state the quiescence search needs, with nothing reported.
struct QuietProbe {
    SharedSearch shared;
    SearchWorker worker;
    SearchListener listener;
};

std::string read_file(const char* path) {
    std::string text;
    FILE* stream = fopen(path, "rb");
    if (stream == nullptr) return text;
    char buffer[65536];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, stream)) > 0;) text.append(buffer, got);
    fclose(stream);
    return text;
}

const char* result_label(const std::string& result) {
    if (result == "1-0") return "1";
    if (result == "0-1") return "0";
    if (result == "1/2-1/2") return "0.5";
    return nullptr;
}

bool quiet(QuietProbe& probe, const Board& board) {
    const int stm = board.side_to_move;
    if (is_attacked(board, board.piece_list[stm][0], stm ^ 1)) return false;
    SearchWorker& worker = probe.worker;
    worker_init(worker, probe.shared);
    ordering_clear(worker.ordering);
    worker.nodes_to_check = INT_MAX;
    worker.board = board;
    const int static_value = eval_position(board, -SCORE_MATE, SCORE_MATE, worker.caches);
    Move line[LINE_CAPACITY];
    const SearchRoutines routines = search_routines(probe.shared.limits);
    routines.start(worker);
    return routines.quiescence(worker, -SCORE_MATE, SCORE_MATE, 0, 0, line) == static_value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: texel-positions SKIP_PLIES FILE.pgn...\n");
        return 2;
    }
    const int skip_plies = atoi(argv[1]);
    auto probe = std::make_unique<QuietProbe>();
    tt_init(probe->shared.table);
    tt_allocate(probe->shared.table, 1);
    probe->shared.listener = &probe->listener;
    eval_caches_allocate(probe->worker.caches);
    auto board = std::make_unique<Board>();
    long games = 0;
    long positions = 0;
    for (int i = 2; i < argc; ++i) {
        const PgnFile file = pgn_read(read_file(argv[i]));
        for (const PgnGame& game : file.games) {
            const char* label = result_label(game.result);
            if (!game.error.empty() || label == nullptr) continue;
            ++games;
            pgn_start_board(game, *board, nullptr);
            for (size_t ply = 0; ply < game.moves.size(); ++ply) {
                if (static_cast<int>(ply) >= skip_plies && quiet(*probe, *board)) {
                    printf("%s;%s;%ld\n", board_to_fen(*board, CASTLING_X_FEN).c_str(), label, games);
                    ++positions;
                }
                UndoRecord undo;
                move_make(*board, game.moves[ply].move, undo);
            }
        }
    }
    fprintf(stderr, "texel-positions: %ld games, %ld quiet positions\n", games, positions);
    return 0;
}
