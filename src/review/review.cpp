#include "review/review.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rules/fen.h"
#include "board/makemove.h"
#include "eval/wdl.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "search/engine.h"

namespace {

bool white_to_move(const PgnGame& game, int ply) { return (ply + (pgn_black_starts(game) ? 1 : 0)) % 2 == 0; }

// The mover's score held within LOSS_CAP, a mate counting as the cap.
int capped_centipawns(const PositionResult& position) {
    if (position.mated) return -LOSS_CAP;
    const int mate = mate_distance(position.value);
    if (mate != 0) return mate > 0 ? LOSS_CAP : -LOSS_CAP;
    return std::clamp(position.value, -LOSS_CAP, LOSS_CAP);
}

// The review asks for its positions as "go" would: a node cap, a depth, or
// a move time that is the ceiling.
SearchRequest search_request(const ReviewLimits& limits) {
    SearchRequest request{};
    if (limits.nodes > 0) request.nodes = limits.nodes;
    else if (limits.depth > 0) request.depth = std::min(limits.depth, ITERATION_LIMIT);
    else request.movetime = limits.movetime_ms / 1000.0;
    return request;
}

}  // namespace

double review_expected_score(const PositionResult& position) {
    if (position.mated) return 0.0;
    if (position.stalemate) return 0.5;
    const int mate = mate_distance(position.value);
    if (mate != 0) return mate > 0 ? 1.0 : 0.0;
    return wdl_expected_score(position.value);
}

std::string review_eval_text(const PositionResult& position, bool white_to_move) {
    const int sign = white_to_move ? 1 : -1;
    char text[24];
    if (position.mated) return "#0";
    const int mate = position.stalemate ? 0 : mate_distance(position.value);
    if (mate != 0) {
        snprintf(text, sizeof text, "#%d", sign * mate);
        return text;
    }
    const int value = position.stalemate ? 0 : sign * position.value;
    snprintf(text, sizeof text, "%.2f", value / 100.0);
    // "-0.00" reads oddly and means the same as "0.00".
    return value == 0 ? "0.00" : text;
}

MoveGrade review_grade(double drop) {
    if (drop >= BLUNDER_DROP) return GRADE_BLUNDER;
    if (drop >= MISTAKE_DROP) return GRADE_MISTAKE;
    if (drop >= INACCURACY_DROP) return GRADE_INACCURACY;
    return GRADE_NONE;
}

// The per-move accuracy of the lichess review, from the drop in per cent
// points: 103.1668 e^(-0.04354 drop) - 3.1669, held within 0 to 100.
double review_move_accuracy(double drop) {
    const double accuracy = 103.1668 * std::exp(-0.04354 * (100.0 * drop)) - 3.1669;
    return std::clamp(accuracy, 0.0, 100.0);
}

void review_judge(const PgnGame& game, GameReview& review) {
    const int count = static_cast<int>(game.moves.size());
    review.moves.assign(count, MoveJudgement{});
    for (PlayerSummary& player : review.players) player = PlayerSummary{};
    double loss_sum[2] = {}, accuracy_sum[2] = {};
    for (int ply = 0; ply < count; ++ply) {
        const PositionResult& before = review.positions[ply];
        const PositionResult& after = review.positions[ply + 1];
        MoveJudgement& judgement = review.moves[ply];
        // The search's own choice is never a fault, whatever a deeper look
        // at the next position says.
        const bool best = !before.line.empty() && before.line[0] == game.moves[ply].move;
        if (!best) {
            judgement.drop = std::max(0.0, review_expected_score(before) - (1.0 - review_expected_score(after)));
            judgement.centipawn_loss = std::max(0, capped_centipawns(before) + capped_centipawns(after));
        }
        // A move that was the only one is no choice at all.
        if (before.legal_moves > 1) judgement.grade = review_grade(judgement.drop);
        judgement.accuracy = review_move_accuracy(judgement.drop);

        const int side = white_to_move(game, ply) ? 0 : 1;
        PlayerSummary& player = review.players[side];
        ++player.moves;
        ++player.grades[judgement.grade];
        loss_sum[side] += judgement.centipawn_loss;
        accuracy_sum[side] += judgement.accuracy;
    }
    for (int side = 0; side < 2; ++side) {
        PlayerSummary& player = review.players[side];
        if (player.moves == 0) continue;
        player.average_loss = loss_sum[side] / player.moves;
        player.accuracy = accuracy_sum[side] / player.moves;
    }
}

ReviewEngine::ReviewEngine(const ReviewLimits& limits)
    : engine_(std::make_unique<Engine>()), board_(std::make_unique<Board>()), limits_(limits) {
    engine_->settings.threads = std::clamp(limits.threads, 1, THREADS_LIMIT);
    engine_->settings.hash_megabytes = limits.hash_megabytes;
    engine_->prepare();
}

ReviewEngine::~ReviewEngine() = default;

void ReviewEngine::analyse(const PgnGame& game, GameReview& review, std::atomic<int64_t>& positions_done) {
    const int count = static_cast<int>(game.moves.size());
    review.positions.assign(count + 1, PositionResult{});
    // Each game starts as after "ucinewgame", so its review does not depend
    // on the games before it.
    engine_->clear_table();
    Board& board = *board_;
    pgn_start_board(game, board, nullptr);
    std::vector<UndoRecord> undo(count);
    for (int ply = 0; ply < count; ++ply) {
        // The reader refuses games long enough to need a history trim, so
        // every move here can be taken back exactly.
        move_make(board, game.moves[ply].move, undo[ply]);
    }
    // No setting of the review's engine touches a limit, nor draws from random.
    std::mt19937_64 random;
    const SearchLimits limits = limits_build(search_request(limits_), engine_->settings, board, random);
    for (int ply = count; ply >= 0; --ply) {
        if (ply < count) move_unmake(board, game.moves[ply].move, undo[ply]);
        PositionResult& result = review.positions[ply];
        MoveList legal;
        gen_legal_moves(legal, board);
        result.legal_moves = legal.size;
        if (legal.size == 0) {
            const int side = board.side_to_move;
            result.mated = is_attacked(board, board.piece_list[side][0], side ^ 1);
            result.stalemate = !result.mated;
        } else {
            const SearchResult found = engine_->search(board, limits);
            result.value = found.score;
            for (const Move* move = found.line; *move != MOVE_NONE; ++move) result.line.push_back(*move);
            if (result.line.empty()) result.line.push_back(found.move);
        }
        ++positions_done;
    }
    review_judge(game, review);
}
