/*
 * Checks the parts of the review page: JSON strings, the JSON of one game and the HTML around it.
 * The game test reads a short PGN, fills in search results by hand instead of searching, lets
 * review_judge grade the moves and then looks for fragments in the text from html_game_json.
 * Judging has to come before writing, because the JSON shows the grades.
 */
#include <gtest/gtest.h>

#include <string>

#include "review/html.h"
#include "review/pgn.h"
#include "review/review.h"
#include "support/board_check.h"

namespace {

TEST(HtmlJson, StringsCannotEndTheScriptTheyStandIn) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"Ann", "\"Ann\""},
        {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
        {"</script><b>&", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\""},
        {"line\nend\t", "\"line\\u000aend\\u0009\""},
        {"Jos\xc3\xa9", "\"Jos\xc3\xa9\""},    // UTF-8 kept
        {"Jos\xe9 \xc3", "\"Jos? ?\""},        // Latin-1 and a cut sequence are not
    };
    for (const auto& c : cases) EXPECT_EQ(html_json_string(c.text), c.json) << c.text;
}

// The value is in centipawns for the side to move: -60 with Black to move appears in the JSON as
// 0.60, White's view.
PositionResult searched(int value, Move best) {
    PositionResult position;
    position.value = value;
    position.legal_moves = 20;
    position.line = {best};
    return position;
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The page's script knows no rules: every board, square and line it shows
// comes from the engine's own FEN and SAN writing.
TEST(HtmlGame, BoardsMovesAndTheBetterLineComeFromTheRules) {
    const PgnFile file = pgn_read("[White \"Ann\"]\n[Black \"Ben\"]\n\n1. e4 e5 2. Qh5 Ke7 3. Qxe5# 1-0\n");
    ASSERT_EQ(file.games.size(), 1u);
    const PgnGame& game = file.games[0];
    ASSERT_EQ(game.moves.size(), 5u);
    GameReview review;
    // The engine's choice where Black plays 2... Ke7: 2... Nc6.
    const Move other =
        move_from_text("b8c6", board_of("rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2"));
    // Five moves need six positions: one before each move and the final one. Only at index 3 does
    // the best move differ from the move played, and Black goes from -60 to -2000 there, hence the
    // blunder.
    review.positions = {searched(30, game.moves[0].move), searched(-30, game.moves[1].move),
                        searched(30, game.moves[2].move), searched(-60, other), searched(2000, game.moves[4].move),
                        PositionResult{}};
    review.positions[5].mated = true;
    review_judge(game, review);
    ASSERT_EQ(review.moves[3].grade, GRADE_BLUNDER);
    const std::string json = html_game_json(game, review, "depth 2 a position");
    const char* const parts[] = {
        "\"white\":\"Ann\",\"black\":\"Ben\"",
        "\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"",
        "\"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"",
        "\"rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2\"",
        "\"rnbq1bnr/ppppkppp/8/4Q3/4P3/8/PPPP1PPP/RNB1KBNR b KQ - 0 3\"",
        "{\"number\":\"2.\",\"san\":\"Qh5\",\"squares\":\"d1h5\",\"grade\":0,\"mark\":\"\"",
        "{\"number\":\"2...\",\"san\":\"Ke7\",\"squares\":\"e8e7\",\"grade\":3,\"mark\":\"??\"",
        "\"number\":\"3.\",\"san\":\"Qxe5#\"",
        "\"evals\":[\"0.30\",\"0.30\",\"0.30\",\"0.60\",\"20.00\",\"#0\"]",
        "\"settings\":\"depth 2 a position\"",
        "\"summary\":[\"White (Ann): accuracy",
    };
    for (const char* part : parts) EXPECT_TRUE(holds(json, part)) << part << "\n" << json;
    // The graded move's better line, from the position before it.
    const size_t graded = json.find("\"san\":\"Ke7\"");
    // Cutting the text between these two moves keeps another move's better line from satisfying
    // the checks.
    const size_t next = json.find("\"san\":\"Qxe5#\"");
    const std::string entry = json.substr(graded, next - graded);
    EXPECT_TRUE(holds(entry, "\"better\":\"2... ")) << entry;
    EXPECT_TRUE(holds(entry, "\"better_eval\":\"0.60\"")) << entry;
}

TEST(HtmlPage, OnePageFetchesNothing) {
    // The title is escaped with HTML entities, while the JSON pieces go in unchanged, joined by a
    // comma into one array.
    const std::string page = html_page({"{\"a\":1}", "{\"b\":2}"}, "Velmora review: <games>.pgn");
    EXPECT_TRUE(holds(page, "<title>Velmora review: &lt;games&gt;.pgn</title>"));
    EXPECT_TRUE(holds(page, "<script id=\"review-data\" type=\"application/json\">[{\"a\":1},{\"b\":2}]</script>"));
    for (const char* fetch : {" src=", " href=", "<link", "@import", "url(", "fetch(", "XMLHttpRequest"})
        EXPECT_FALSE(holds(page, fetch)) << fetch;
}

}  // namespace
