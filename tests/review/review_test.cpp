#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/score.h"
#include "eval/wdl.h"
#include "review/annotate.h"
#include "review/pgn.h"
#include "review/review.h"
#include "support/board_check.h"

namespace {

constexpr int mate_in(int moves) { return SCORE_MATE + 1 - 2 * moves; }
constexpr int mated_in(int moves) { return -(SCORE_MATE - 2 * moves); }

PositionResult searched(int value, int legal_moves = 20) {
    PositionResult position;
    position.value = value;
    position.legal_moves = legal_moves;
    position.line = {1};  // a move no game below plays, so no played move is the engine's own
    position.line_san = {"Nf3"};  // its SAN as the review would have written it
    return position;
}

TEST(ReviewGrade, ThresholdsOfTheExpectedScoreDrop) {
    const struct {
        double drop;
        MoveGrade grade;
    } cases[] = {
        {0.0, GRADE_NONE},        {0.0499, GRADE_NONE},    {0.05, GRADE_INACCURACY}, {0.0999, GRADE_INACCURACY},
        {0.10, GRADE_MISTAKE},    {0.1499, GRADE_MISTAKE}, {0.15, GRADE_BLUNDER},    {1.0, GRADE_BLUNDER},
    };
    for (const auto& c : cases) EXPECT_EQ(review_grade(c.drop), c.grade) << c.drop;
}

TEST(ReviewGrade, AccuracyFallsWithTheDrop) {
    EXPECT_DOUBLE_EQ(review_move_accuracy(0.0), 100.0);
    // 103.1668 e^(-0.04354 d) - 3.1669 for a drop of d points, plus one.
    EXPECT_NEAR(review_move_accuracy(0.10), 64.5798, 1e-4);
    EXPECT_NEAR(review_move_accuracy(0.01), 96.6040, 1e-4);
    EXPECT_DOUBLE_EQ(review_move_accuracy(1.0), 0.0);
}

// Lichess's curve: the mover's win chance of the engine's centipawns.
TEST(ReviewGrade, ExpectedScoreIsLichessWinChance) {
    const struct { int cp; double score; } cases[] = {
        {0, 0.5}, {100, 0.591026}, {-300, 0.248874}, {1000, 0.975447}, {3000, 0.975447}, {mate_in(3), 1.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(review_expected_score(searched(c.cp)), c.score, 1e-6) << c.cp;
}

// One judged move: the positions before and after it, each from its own
// side to move's view, and the grade expected.
struct JudgeCase {
    const char* what;
    PositionResult before, after;
    MoveGrade grade;
};

TEST(ReviewJudge, GradesByTheEffectOnTheResult) {
    PositionResult mated;
    mated.mated = true;
    PositionResult stalemate;
    stalemate.stalemate = true;
    const JudgeCase cases[] = {
        {"an even move", searched(20), searched(-15), GRADE_NONE},
        {"a pawn lost from level", searched(0), searched(100), GRADE_INACCURACY},
        {"a pawn and a half lost from level", searched(0), searched(150), GRADE_MISTAKE},
        {"a piece lost from level", searched(0), searched(320), GRADE_BLUNDER},
        {"a won game given back", searched(500), searched(0), GRADE_BLUNDER},
        {"material thrown away in a lost game", searched(-300), searched(700), GRADE_BLUNDER},
        {"into a forced mate", searched(0), searched(mate_in(3)), GRADE_BLUNDER},
        {"a mate missed for a won ending", searched(mate_in(2)), searched(-900), GRADE_NONE},
        {"a mate missed for a level game", searched(mate_in(2)), searched(0), GRADE_BLUNDER},
        {"a longer mate for a shorter", searched(mate_in(2)), searched(mated_in(5)), GRADE_NONE},
        {"the only legal move", searched(0, 1), searched(mate_in(1)), GRADE_NONE},
        {"mate given", searched(mate_in(1)), mated, GRADE_NONE},
        {"stalemate from a won game", searched(700), stalemate, GRADE_BLUNDER},
        {"a lost game stays lost", searched(-900), searched(1200), GRADE_NONE},
    };
    for (const JudgeCase& c : cases) {
        PgnGame game;
        game.moves.push_back(PgnMove{});
        game.moves[0].move = 2;
        GameReview review;
        review.positions = {c.before, c.after};
        review_judge(game, review);
        EXPECT_EQ(review.moves[0].grade, c.grade) << c.what << " (drop " << review.moves[0].drop << ")";
    }
}

TEST(ReviewJudge, TheEnginesOwnMoveIsNeverAFault) {
    PgnGame game;
    game.moves.push_back(PgnMove{});
    game.moves[0].move = 1;  // the first move of searched()'s line
    GameReview review;
    review.positions = {searched(0), searched(500)};
    review_judge(game, review);
    EXPECT_EQ(review.moves[0].grade, GRADE_NONE);
    EXPECT_EQ(review.moves[0].drop, 0.0);
    EXPECT_EQ(review.moves[0].centipawn_loss, 0);
}

TEST(ReviewSummary, CountsLossAndAccuracyPerPlayer) {
    PgnGame game;
    game.tags = {{"White", "Ann"}, {"Black", "Ben"}};
    // White: a level move, then one that loses 400; Black: two moves.
    GameReview review;
    for (int i = 0; i < 4; ++i) {
        game.moves.push_back(PgnMove{});
        game.moves.back().move = 2;
    }
    review.positions = {searched(0), searched(0), searched(0), searched(400), searched(-120)};
    review_judge(game, review);
    EXPECT_EQ(review.players[0].moves, 2);
    EXPECT_EQ(review.players[0].grades[GRADE_BLUNDER], 1);
    EXPECT_EQ(review.players[1].grades[GRADE_NONE] + review.players[1].grades[GRADE_INACCURACY] +
                  review.players[1].grades[GRADE_MISTAKE] + review.players[1].grades[GRADE_BLUNDER],
              2);
    EXPECT_DOUBLE_EQ(review.players[0].average_loss, 200.0);  // 0 and 400
    // White's win per cent runs 50, 50, 50, 18.7: the windows of two
    // positions around White's moves deviate 0 (held at 0.5) and 15.7 (held
    // at 12); the weighted mean is averaged with the harmonic mean.
    const double blunder = review_move_accuracy(review.moves[2].drop);
    const double weighted = (0.5 * 100.0 + 12.0 * blunder) / 12.5;
    const double harmonic = 2.0 / (1.0 / 100.0 + 1.0 / blunder);
    const double accuracy = (weighted + harmonic) / 2.0;
    EXPECT_NEAR(review.players[0].accuracy, accuracy, 1e-9);
    EXPECT_NEAR(review.players[0].accuracy, 33.08, 0.01);
    char expected[200];
    snprintf(expected, sizeof expected,
             "White (Ann): accuracy %.0f%%, 0 inaccuracies, 0 mistakes, 1 blunder, average centipawn loss 200",
             accuracy);
    EXPECT_EQ(annotate_player_summary(game, review, 0), expected);
}

TEST(ReviewEval, WhitesViewInPawnsOrMoves) {
    PositionResult mated;
    mated.mated = true;
    const struct {
        PositionResult position;
        bool white_to_move;
        const char* text;
    } cases[] = {
        {searched(35), true, "0.35"},        {searched(35), false, "-0.35"},     {searched(-1234), true, "-12.34"},
        {searched(0), false, "0.00"},        {searched(mate_in(3)), true, "#3"}, {searched(mate_in(3)), false, "#-3"},
        {searched(mated_in(2)), true, "#-2"}, {mated, true, "#0"},
    };
    for (const auto& c : cases) EXPECT_EQ(review_eval_text(c.position, c.white_to_move), c.text) << c.text;
}

TEST(WdlModel, PerMilleSumsToAThousandAndMirrors) {
    for (int cp = -3000; cp <= 3000; cp += 7) {
        const WdlPermille wdl = wdl_from_centipawns(cp);
        const WdlPermille mirror = wdl_from_centipawns(-cp);
        EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << cp;
        EXPECT_GE(wdl.draw, 0) << cp;
        EXPECT_EQ(wdl.win, mirror.loss) << cp;
        EXPECT_NEAR(wdl_expected_score(cp) + wdl_expected_score(-cp), 1.0, 1e-12) << cp;
    }
    EXPECT_LT(wdl_expected_score(-100), wdl_expected_score(0));
    EXPECT_LT(wdl_expected_score(0), wdl_expected_score(100));
}

}  // namespace

namespace {

// A game read from movetext, every move searched as `values` says (each from
// its own side to move's view), none of them the engine's own choice.
GameReview judged(const PgnGame& game, const std::vector<int>& values) {
    GameReview review;
    for (const int value : values) review.positions.push_back(searched(value));
    review_judge(game, review);
    return review;
}

}  // namespace

// The engine's grade stands alone; a player's own assessment of the same
// move moves into a comment, and an ungraded move keeps the player's mark.
TEST(ReviewAnnotate, PlayersMarksBesideAnEngineGradeGoIntoAComment) {
    const PgnFile file = pgn_read("[White \"Ann\"]\n[Black \"Ben\"]\n\n1. e4!! e5 $1 $14 2. Qh5!! *\n");
    ASSERT_EQ(file.games.size(), 1u);
    const PgnGame& game = file.games[0];
    const GameReview review = judged(game, {0, 0, 0, 500});
    std::string text = annotate_game(game, review, "test");
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find("1. e4 $3 { [%eval 0.00] } 1... e5 $1 $14 { [%eval 0.00] } 2. Qh5 $4 { [%eval -5.00] } "
                        "{ marked !! in the game }"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Key moments: 2. Qh5?? -5.0: 2. Nf3 was best. }"), std::string::npos) << text;
    EXPECT_NE(text.find("(2. Nf3 { [%eval 0.00] } ) *"), std::string::npos) << text;
}

TEST(ReviewAnnotate, KeyMomentsAreTheMistakesAndBlunders) {
    const PgnFile file = pgn_read("[White \"Ann\"]\n[Black \"Ben\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 *\n");
    const PgnGame& game = file.games[0];
    // 1. e4 loses a pawn and a half (?), 2... Nc6 3.4 pawns (??); the rest
    // lose less than 5 points of win per cent.
    const GameReview review = judged(game, {0, 150, -110, 110, 230, -200});
    const std::vector<std::string> moments = annotate_key_moments(game, review);
    const std::vector<std::string> expected = {"1. e4? -1.5: 1. Nf3 was best", "2... Nc6?? -3.4: 2... Nf3 was best"};
    EXPECT_EQ(moments, expected);
}

// The positions around the graded moves get the deeper second look, the
// largest drop first while the game's budget lasts (here 40 % of 8
// positions: two second looks), and the quiet start does not.
TEST(ReviewEngine, GradedMovesGetTheSecondLook) {
    const PgnFile file = pgn_read("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n");
    ASSERT_EQ(file.games.size(), 1u);
    const PgnGame& game = file.games[0];
    ReviewLimits limits;
    limits.depth = 5;
    limits.hash_megabytes = 1;
    ReviewEngine engine(limits);
    GameReview review;
    std::atomic<int64_t> done = 0;
    engine.analyse(game, review, done);
    EXPECT_EQ(done, 8);
    EXPECT_EQ(review.moves[5].grade, GRADE_BLUNDER);  // 3... Nf6??
    EXPECT_TRUE(review.moves[5].verified);
    int second_looks = 0;
    for (const PositionResult& position : review.positions) second_looks += position.second_look;
    EXPECT_EQ(second_looks, 2);
    EXPECT_FALSE(review.positions[0].second_look);
    EXPECT_FALSE(review.positions[1].second_look);
}
