#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "review/annotate.h"
#include "review/openings.h"
#include "review/pgn.h"

namespace {

PgnGame game_of(const std::string& text) {
    const PgnFile file = pgn_read(text);
    EXPECT_EQ(file.games.size(), 1u) << text;
    EXPECT_EQ(file.games[0].error, "") << text;
    return file.games[0];
}

TEST(Openings, TheDeepestNamedPositionOfTheMainLine) {
    const struct {
        const char* moves;
        const char* opening;
    } cases[] = {
        {"1. e4", "B00 King's Pawn Game"},
        {"1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6", "B90 Sicilian Defense: Najdorf Variation"},
        // Out of the table, the game keeps the name of the last position in it.
        {"1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. h4 h5 7. a4 a5", "B90 Sicilian Defense: Najdorf Variation"},
        // Positions, not move orders: transpositions arrive at one name.
        {"1. Nf3 Nf6 2. c4 Nc6 3. Nc3 e5", "A28 English Opening: King's English Variation, Four Knights Variation"},
        {"1. c4 e5 2. Nc3 Nf6 3. Nf3 Nc6", "A28 English Opening: King's English Variation, Four Knights Variation"},
        {"1. e4 c6 2. d4 d5 3. Nd2 dxe4 4. Nxe4", "B15 Caro-Kann Defense: Main Line"},
        {"1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 e6", "D43 Semi-Slav Defense"},
        {"", ""},  // the start position has no name
    };
    for (const auto& c : cases)
        EXPECT_EQ(opening_text(opening_of_game(game_of(std::string("[Event \"x\"]\n\n") + c.moves + " *\n"))),
                  c.opening) << c.moves;
}

// Every line of the table's source is legal, read by the engine's own PGN
// reader, and the generated table names where it arrives with its name: a bad
// move or a table not generated again after an edit fails here.
TEST(Openings, EveryLineOfTheSourceReachesItsName) {
    std::ifstream in(VELMORA_OPENINGS_SOURCE);
    ASSERT_TRUE(in) << VELMORA_OPENINGS_SOURCE;
    int lines = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream split(line);
        std::string eco, name, moves;
        std::getline(split, eco, '\t');
        std::getline(split, name, '\t');
        std::getline(split, moves);
        const PgnFile file = pgn_read("[Event \"x\"]\n\n" + moves + " *\n");
        ASSERT_EQ(file.games.size(), 1u) << "line " << number;
        EXPECT_EQ(file.games[0].error, "") << "line " << number;
        EXPECT_EQ(opening_text(opening_of_game(file.games[0])), eco + " " + name) << "line " << number;
        ++lines;
    }
    EXPECT_GT(lines, 250);
}

TEST(Openings, TagsAreAddedWhereTheGameHasNone) {
    const std::string moves = "\n1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 *\n";
    const struct {
        const char* tags;
        const char* added;
    } cases[] = {
        {"[Event \"x\"]\n", "[ECO \"B90\"]\n[Opening \"Sicilian Defense: Najdorf Variation\"]\n"},
        {"[Event \"x\"]\n[ECO \"B99\"]\n", "[Opening \"Sicilian Defense: Najdorf Variation\"]\n"},
        {"[Event \"x\"]\n[Opening \"Najdorf\"]\n", "[ECO \"B90\"]\n"},
    };
    for (const auto& c : cases) {
        const PgnGame game = game_of(std::string(c.tags) + moves);
        GameReview review;
        review.positions.resize(game.moves.size() + 1);
        review.moves.resize(game.moves.size());
        const std::string pgn = annotate_game(game, review, "test");
        const std::string head = pgn.substr(0, pgn.find("\n\n") + 1);
        EXPECT_EQ(head, std::string(c.tags) + "[Annotator \"Velmora 0.93\"]\n" + c.added);
    }
}

}  // namespace
