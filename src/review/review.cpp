#include "review/review.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/score.h"
#include "rules/fen.h"
#include "board/makemove.h"
#include "rules/attack.h"
#include "rules/legal.h"
#include "rules/san.h"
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

// The review asks for its positions as "go" would: `share` of the average
// a position gets as a node cap or a move time that is the ceiling, or
// under a depth limit that depth and `extra_plies` more. The mode's
// options are the engine's settings; a game position seen once before is
// no draw yet, whatever the mode: scoring it 0 makes the repetition look
// like the only good move.
SearchLimits search_limits(const ReviewLimits& limits, const EngineSettings& settings, const Board& board,
                           double share, int extra_plies) {
    SearchRequest request{};
    if (limits.nodes > 0) request.nodes = std::max<int64_t>(1, static_cast<int64_t>(limits.nodes * share));
    else if (limits.depth > 0) request.depth = std::min(limits.depth + extra_plies, ITERATION_LIMIT);
    else request.movetime = limits.movetime_ms * share / 1000.0;
    // No setting of the review's engine draws from random.
    std::mt19937_64 random;
    SearchLimits search = limits_build(request, settings, board, random);
    search.game_repetition_rule = true;
    return search;
}

double win_chances(int centipawns) {
    const int cp = std::clamp(centipawns, -WIN_CHANCE_CAP, WIN_CHANCE_CAP);
    return 2.0 / (1.0 + std::exp(-WIN_CHANCE_SLOPE * cp)) - 1.0;
}

// The population standard deviation of values[first, first + count).
double deviation(const std::vector<double>& values, size_t first, size_t count) {
    double mean = 0.0;
    for (size_t i = first; i < first + count; ++i) mean += values[i];
    mean /= static_cast<double>(count);
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i) sum += (values[i] - mean) * (values[i] - mean);
    return std::sqrt(sum / static_cast<double>(count));
}

// Lichess's game accuracy: each move's accuracy weighted by how much White's
// win per cent moves in a window around it, the weighted mean averaged with
// the harmonic mean of the same accuracies.
void game_accuracy(const PgnGame& game, GameReview& review) {
    const size_t moves = review.moves.size();
    if (moves == 0) return;
    std::vector<double> white_win;
    for (size_t ply = 0; ply <= moves; ++ply) {
        const double mover = 100.0 * review_expected_score(review.positions[ply]);
        white_win.push_back(white_to_move(game, static_cast<int>(ply)) ? mover : 100.0 - mover);
    }
    const size_t window = std::clamp<size_t>(moves / 10, 2, 8);
    double weighted[2] = {}, weights[2] = {}, inverse[2] = {};
    int count[2] = {};
    for (size_t ply = 0; ply < moves; ++ply) {
        // The window ends at the position after the move; the first moves
        // share the first full window.
        const size_t first = ply + 2 > window ? ply + 2 - window : 0;
        const double weight = std::clamp(deviation(white_win, first, window), 0.5, 12.0);
        const double accuracy = review.moves[ply].accuracy;
        const int side = white_to_move(game, static_cast<int>(ply)) ? 0 : 1;
        weighted[side] += weight * accuracy;
        weights[side] += weight;
        // A move of accuracy 0 would make the harmonic mean 0 on its own.
        inverse[side] += 1.0 / std::max(accuracy, 1.0);
        ++count[side];
    }
    for (int side = 0; side < 2; ++side) {
        if (count[side] == 0) continue;
        review.players[side].accuracy = (weighted[side] / weights[side] + count[side] / inverse[side]) / 2.0;
    }
}

}  // namespace

double review_expected_score(const PositionResult& position) {
    if (position.mated) return 0.0;
    if (position.stalemate) return 0.5;
    const int mate = mate_distance(position.value);
    if (mate != 0) return mate > 0 ? 1.0 : 0.0;
    return (1.0 + win_chances(position.value)) / 2.0;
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

// The per-move accuracy of the lichess review, from the drop in points of
// win per cent: 103.1668 e^(-0.04354 drop) - 3.1669, plus the point lichess
// adds for the analysis's own uncertainty, held within 0 to 100; no drop is
// 100.
double review_move_accuracy(double drop) {
    if (drop <= 0.0) return 100.0;
    const double accuracy = 103.1668100711649 * std::exp(-0.04354415386753951 * (100.0 * drop)) - 3.166924740191411;
    return std::clamp(accuracy + 1.0, 0.0, 100.0);
}

void review_judge(const PgnGame& game, GameReview& review) {
    const int count = static_cast<int>(game.moves.size());
    review.moves.assign(count, MoveJudgement{});
    for (PlayerSummary& player : review.players) player = PlayerSummary{};
    double loss_sum[2] = {};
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
        judgement.verified = before.second_look && after.second_look;

        const int side = white_to_move(game, ply) ? 0 : 1;
        PlayerSummary& player = review.players[side];
        ++player.moves;
        ++player.grades[judgement.grade];
        loss_sum[side] += judgement.centipawn_loss;
    }
    for (int side = 0; side < 2; ++side) {
        PlayerSummary& player = review.players[side];
        if (player.moves == 0) continue;
        player.average_loss = loss_sum[side] / player.moves;
    }
    game_accuracy(game, review);
}

ReviewEngine::ReviewEngine(const ReviewLimits& limits)
    : engine_(std::make_unique<Engine>()), board_(std::make_unique<Board>()), limits_(limits) {
    engine_->settings.threads = std::clamp(limits.threads, 1, THREADS_LIMIT);
    engine_->settings.hash_megabytes = limits.hash_megabytes;
    engine_->settings.frontier_pruning = limits.mode != REVIEW_DEFAULT;
    engine_->settings.neural_evaluation = limits.mode == REVIEW_STRONG;
    engine_->settings.tuned_evaluation = limits.mode == REVIEW_TUNED;
    engine_->prepare();
}

ReviewEngine::~ReviewEngine() = default;

void ReviewEngine::search_position(Board& board, PositionResult& result, const SearchLimits& limits) {
    MoveList legal;
    gen_legal_moves(legal, board);
    result.legal_moves = legal.size;
    result.line.clear();
    result.line_san.clear();
    if (legal.size == 0) {
        const int side = board.side_to_move;
        result.mated = is_attacked(board, board.piece_list[side][0], side ^ 1);
        result.stalemate = !result.mated;
        return;
    }
    const SearchResult found = engine_->search(board, limits);
    result.value = found.score;
    for (const Move* move = found.line; *move != MOVE_NONE; ++move) result.line.push_back(*move);
    if (result.line.empty()) result.line.push_back(found.move);
    result.line_san.clear();
    UndoRecord undo[BETTER_LINE_PLIES];
    const int plies = std::min<int>(BETTER_LINE_PLIES, static_cast<int>(result.line.size()));
    for (int i = 0; i < plies; ++i) {
        result.line_san.push_back(san_write(result.line[i], board));
        move_make(board, result.line[i], undo[i]);
    }
    for (int i = plies - 1; i >= 0; --i) move_unmake(board, result.line[i], undo[i]);
}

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
    const SearchLimits first_look = search_limits(limits_, engine_->settings, board, FIRST_LOOK_SHARE, 0);
    for (int ply = count; ply >= 0; --ply) {
        if (ply < count) move_unmake(board, game.moves[ply].move, undo[ply]);
        search_position(board, review.positions[ply], first_look);
        ++positions_done;
    }
    review_judge(game, review);

    // The second look: the positions before and after each graded move,
    // the largest drops first, as long as the game's budget lasts. A second
    // look can move a neighbour's grade, so a second round takes those.
    double budget = (count + 1) * (1.0 - FIRST_LOOK_SHARE);
    for (int round = 0; round < 2 && budget > 0.0; ++round) {
        std::vector<int> graded;
        for (int ply = 0; ply < count; ++ply)
            if (review.moves[ply].grade != GRADE_NONE && !review.moves[ply].verified) graded.push_back(ply);
        if (graded.empty()) break;
        std::stable_sort(graded.begin(), graded.end(),
                         [&](int a, int b) { return review.moves[a].drop > review.moves[b].drop; });
        std::vector<char> wanted(count + 1, 0);
        int positions = 0;
        for (const int ply : graded)
            for (const int at : {ply, ply + 1})
                if (!review.positions[at].second_look && !wanted[at]) wanted[at] = 1, ++positions;
        const double share = std::clamp(budget / positions, 2.0 * FIRST_LOOK_SHARE, SECOND_LOOK_MOST);
        std::fill(wanted.begin(), wanted.end(), 0);
        for (const int ply : graded) {
            for (const int at : {ply, ply + 1}) {
                if (review.positions[at].second_look || wanted[at] || budget < share) continue;
                wanted[at] = 1;
                budget -= share;
            }
        }
        const SearchLimits second_look = search_limits(limits_, engine_->settings, board, share, SECOND_LOOK_PLIES);
        // From the last to the first again, so the table carries the deeper
        // results back.
        for (int ply = 0; ply < count; ++ply) move_make(board, game.moves[ply].move, undo[ply]);
        for (int ply = count; ply >= 0; --ply) {
            if (ply < count) move_unmake(board, game.moves[ply].move, undo[ply]);
            if (!wanted[ply]) continue;
            search_position(board, review.positions[ply], second_look);
            review.positions[ply].second_look = true;
        }
        review_judge(game, review);
    }
}
