// Game review: every position of a game searched, each move judged by how
// much it lowered the mover's expected score, and the players' summaries.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/move.h"
#include "review/pgn.h"

// Which of the engine's searches the review runs: the strongest by
// default (frontier pruning with the network), since the review is a tool
// of its own and not bound to the engine's defaults; the tuned mode is
// frontier pruning with the tuned weights, the default mode the engine as
// it plays by default.
enum ReviewMode { REVIEW_STRONG, REVIEW_TUNED, REVIEW_DEFAULT };

// How long each position is searched: exactly one of the limits is set.
// It is the average a position gets: a first look takes FIRST_LOOK_SHARE of
// it, and what is left goes to a deeper second look at the moves the first
// one grades, so that a swing gets the time a quiet move does not need.
struct ReviewLimits {
    int64_t nodes = 0;
    int depth = 0;
    int movetime_ms = 0;
    int threads = 1;
    int hash_megabytes = 64;
    ReviewMode mode = REVIEW_STRONG;
};
constexpr double FIRST_LOOK_SHARE = 0.6;
// A second look gets from twice the first one's time (or nodes) to this
// many times the average; under --depth it goes this many plies deeper.
constexpr double SECOND_LOOK_MOST = 4.0;
constexpr int SECOND_LOOK_PLIES = 2;

// The drops of the mover's expected score (lichess's win chance, 0 to 1) at
// which a move is graded, and the NAGs written: lichess's 0.1, 0.2 and 0.3
// of winning chances (-1 to 1), that is 5, 10 and 15 points of win per cent.
constexpr double INACCURACY_DROP = 0.05;
constexpr double MISTAKE_DROP = 0.10;
constexpr double BLUNDER_DROP = 0.15;
// Lichess's curve from centipawns to winning chances, and the bound it
// holds the centipawns within.
constexpr double WIN_CHANCE_SLOPE = 0.00368208;
constexpr int WIN_CHANCE_CAP = 1000;
enum MoveGrade { GRADE_NONE, GRADE_INACCURACY, GRADE_MISTAKE, GRADE_BLUNDER };
constexpr int GRADE_NAGS[4] = {0, 6, 2, 4};
// Centipawn losses are counted with scores held within this bound, a mate
// standing for the bound itself, so one lost won game does not swamp them.
constexpr int LOSS_CAP = 1000;
// Moves of the engine's better line written in a graded move's variation.
constexpr int BETTER_LINE_PLIES = 6;

// One position's result, from the view of the side to move there.
struct PositionResult {
    int value = 0;       // the search's value; mate values as the search writes them
    bool mated = false;  // no legal move and in check
    bool stalemate = false;
    int legal_moves = 0;
    std::vector<Move> line;  // the best line, empty without a legal move
    // Its first BETTER_LINE_PLIES moves in SAN, written while the board is here.
    std::vector<std::string> line_san;
    bool second_look = false;  // searched again, deeper, and this is that result
};

struct MoveJudgement {
    double drop = 0.0;  // of the mover's expected score, 0 to 1
    // Both positions, before and after, had a deeper second look.
    bool verified = false;
    MoveGrade grade = GRADE_NONE;
    int centipawn_loss = 0;
    double accuracy = 100.0;  // per cent
};

struct PlayerSummary {
    int moves = 0;
    int grades[4] = {};
    double average_loss = 0.0;
    double accuracy = 0.0;
};

struct GameReview {
    // positions[i] is before move i; the last one after the game's last move.
    std::vector<PositionResult> positions;
    std::vector<MoveJudgement> moves;
    PlayerSummary players[2];  // White, Black
};

// The mover's expected score, 0 to 1, of a position's result: lichess's
// win chance of the engine's centipawns, a mate counting as a result.
double review_expected_score(const PositionResult& position);
// White's view of the position's score for [%eval]: "0.35", "-1.20", "#3",
// "#-2", and "#0" for a side already mated.
std::string review_eval_text(const PositionResult& position, bool white_to_move);
// Grades every move from the position results and sums up the players
// (the game tells which side moves first), with lichess's game accuracy
// (doc/review.md gives the formula).
void review_judge(const PgnGame& game, GameReview& review);
MoveGrade review_grade(double drop);
// The accuracy of a move, per cent, from its expected-score drop.
double review_move_accuracy(double drop);

class Engine;
struct Board;
struct SearchLimits;

// The engine that searches one game at a time, with its own table and
// threads. One per game analysed at once.
class ReviewEngine {
public:
    explicit ReviewEngine(const ReviewLimits& limits);
    ~ReviewEngine();
    ReviewEngine(const ReviewEngine&) = delete;
    ReviewEngine& operator=(const ReviewEngine&) = delete;
    // Searches every position of a game read whole, the last first, so that
    // the table carries what later positions found back to earlier ones,
    // then the positions around each graded move again, deeper.
    // `positions_done` grows by one per position of the first look.
    void analyse(const PgnGame& game, GameReview& review, std::atomic<int64_t>& positions_done);

private:
    // One position's search into `result`; a position without a legal move
    // is not searched.
    void search_position(Board& board, PositionResult& result, const SearchLimits& limits);
    std::unique_ptr<Engine> engine_;
    // The game's positions, played forward and taken back.
    std::unique_ptr<Board> board_;
    ReviewLimits limits_;
};
