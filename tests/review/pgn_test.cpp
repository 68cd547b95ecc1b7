/*
 * Feeds PGN text to pgn_read and checks the result at two levels: the error of the whole input,
 * and the games, each with its own error. A broken game between good ones leaves the file error
 * empty and carries the reason itself; the file error is expected for empty, binary or non-PGN
 * input. main_line replays the moves that were read on a board, so a match vouches for both the
 * moves and the stored SAN. The case tables drive loops that print the row's text on failure, as
 * the rows have no names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "rules/fen.h"
#include "board/makemove.h"
#include "review/pgn.h"
#include "rules/san.h"
#include "support/board_check.h"

namespace {

// The game's main line in SAN, as this program writes it; the reader keeps
// each move's SAN, which must be the same.
std::string main_line(const PgnGame& game) {
    auto board = std::make_unique<Board>();
    // Sets up the game's own start, so a game with a FEN tag is replayed from that position and
    // not from the usual one.
    pgn_start_board(game, *board, nullptr);
    std::string line;
    for (const PgnMove& move : game.moves) {
        if (!line.empty()) line += ' ';
        // SAN depends on the position before the move (captures, checks, which piece can go
        // there), so it is written before move_make changes the board.
        const std::string san = san_write(move.move, *board);
        EXPECT_EQ(move.san, san);
        line += san;
        UndoRecord undo;
        move_make(*board, move.move, undo);
    }
    return line;
}

PgnGame only_game(const std::string& text) {
    PgnFile file = pgn_read(text);
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.games.size(), 1u);
    // The checks above are EXPECTs, because ASSERT cannot be used in a function that returns a
    // value. They do not stop a failing run, so an empty list must be caught here before games[0]
    // is read.
    return file.games.empty() ? PgnGame{} : file.games[0];
}

TEST(PgnReader, TagsWithEscapesAndEveryMovetextElement) {
    // One game with a byte order mark, CRLF line ends, a nested variation, a ';' comment and a '%'
    // line. The Qxf7# on the '%' line must not be played: the third move is the Bb5 after it.
    const PgnGame game = only_game(
        "\xEF\xBB\xBF[Event \"The \\\"Big\\\" One\"]\r\n[White \"A\\\\B\"]\r\n[Black \"C\"]\r\n[Result \"1-0\"]\r\n\r\n"
        "{Before} 1. e4 $1 {Good} (1. d4 d5 (1... Nf6 2. c4) 2. c4) 1... e5 2.Nf3 Nc6!? ; rest of line\r\n"
        "%an escape line 3. Qxf7#\r\n3. Bb5 a6 4. Bxc6 dxc6 5. O-O f6 6. d4 exd4 7. Nxd4 c5 8. Nb3 Qxd1 9. Rxd1 Bg4\r\n"
        "10. f3 Be6 11. Be3 Kf7 12. e5 fxe5 13. Bxc5 Bxc5+ 14. Kf1 1-0\r\n");
    EXPECT_EQ(game.error, "");
    EXPECT_EQ(pgn_tag(game, "Event"), "The \"Big\" One");
    EXPECT_EQ(pgn_tag(game, "White"), "A\\B");
    // A tag the game does not have reads as "?".
    EXPECT_EQ(pgn_tag(game, "Site"), "?");
    EXPECT_EQ(game.result, "1-0");
    ASSERT_EQ(game.intro_comments.size(), 1u);
    EXPECT_EQ(game.intro_comments[0], "Before");
    EXPECT_EQ(main_line(game),
              "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6 O-O f6 d4 exd4 Nxd4 c5 Nb3 Qxd1 Rxd1 Bg4 f3 Be6 Be3 Kf7 e5 fxe5 Bxc5 "
              "Bxc5+ Kf1");
    // Moves are indexed by half-move: 0 is 1. e4, 3 is 2... Nc6 and 4 is 3. Bb5.
    ASSERT_EQ(game.moves[0].nags, std::vector<int>{1});
    ASSERT_EQ(game.moves[0].comments, std::vector<std::string>{"Good"});
    // A variation is kept as its raw text, outer brackets and nested variation included, as one
    // string and not as parsed moves.
    ASSERT_EQ(game.moves[0].variations, std::vector<std::string>{"(1. d4 d5 (1... Nf6 2. c4) 2. c4)"});
    // The suffix "!?" is stored as NAG 5, in the same list as a written "$1".
    EXPECT_EQ(game.moves[3].nags, std::vector<int>{5});
    // A ';' comment keeps its leading space but not the carriage return that ends the line.
    EXPECT_EQ(game.moves[3].comments, std::vector<std::string>{" rest of line"});
    // The '%' line stands just before this move and must not turn into a comment on it.
    EXPECT_EQ(game.moves[4].comments.size(), 0u);
}

// An empty line means that the game must be refused; the other fields are then not looked at.
struct StartCase {
    const char* text;
    const char* line;
    bool chess960;
    int first_number;
    bool black_starts;
};

// Input spelling and expected SAN differ on purpose: "c1Q+" comes back as "c1=Q+", "e.p." is
// dropped, and the Chess960 king taking its own rook, Kxh1, comes back as O-O. The first move
// number and side come from the FEN: "b - - 0 12" gives 12 with Black to start.
const StartCase START_CASES[] = {
    {"[SetUp \"1\"]\n[FEN \"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 30\"]\n\n30. exd6 e.p. Kd7 *", "exd6 Kd7", false, 30,
     false},
    {"[FEN \"4k3/8/8/8/8/8/2p5/4K3 b - - 0 12\"]\n\n12... c1Q+ 13. Kf2 *", "c1=Q+ Kf2", false, 12, true},
    {"[Variant \"Chess960\"]\n[FEN \"r5kr/8/8/8/8/8/8/RK5R w HAha - 0 1\"]\n\n1. O-O-O O-O *", "O-O-O O-O", true, 1,
     false},
    {"[Variant \"chess 960\"]\n[FEN \"r5kr/8/8/8/8/8/8/RK5R w KQkq - 0 1\"]\n\n1. Kxh1 *", "O-O", true, 1, false},
    {"1. e4 e5 2. 0-0 *", "", false, 1, false},  // castling too early: the game is refused
    {"1.e4 e5 2.Nf3 *", "e4 e5 Nf3", false, 1, false},
};

TEST(PgnReader, StartPositionsNumbersAndVariants) {
    for (const StartCase& c : START_CASES) {
        const PgnFile file = pgn_read(c.text);
        ASSERT_EQ(file.games.size(), 1u) << c.text;
        const PgnGame& game = file.games[0];
        if (*c.line == 0) {
            EXPECT_NE(game.error, "") << c.text;
            continue;
        }
        EXPECT_EQ(game.error, "") << c.text;
        EXPECT_EQ(main_line(game), c.line) << c.text;
        EXPECT_EQ(game.chess960, c.chess960) << c.text;
        EXPECT_EQ(pgn_first_move_number(game), c.first_number) << c.text;
        EXPECT_EQ(pgn_black_starts(game), c.black_starts) << c.text;
    }
}

TEST(PgnReader, ThousandsOfGamesInOrder) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "[Event \"" + std::to_string(i) + "\"]\n\n1. e4 e5 2. Nf3 Nc6 " + (i % 2 ? "1-0" : "1/2-1/2") + "\n\n";
    const PgnFile file = pgn_read(text);
    ASSERT_EQ(file.games.size(), 3000u);
    // Steps of 499 sample seven games, 0 to 2994, with odd and even indexes alternating. The Event
    // tag holds the index, so a game out of its place shows up; number counts from 1.
    for (int i = 0; i < 3000; i += 499) {
        EXPECT_EQ(file.games[i].number, i + 1);
        EXPECT_EQ(pgn_tag(file.games[i], "Event"), std::to_string(i));
        EXPECT_EQ(file.games[i].moves.size(), 4u);
        EXPECT_EQ(file.games[i].error, "");
    }
}

// One line per malformed input: which game is refused and why; the games
// around it are read whole.
// The text with each '~' a NUL byte.
std::string with_nul(std::string text) {
    // A NUL written straight into a literal would end the string when it is converted to
    // std::string, so it is put in afterwards.
    std::replace(text.begin(), text.end(), '~', '\0');
    return text;
}

// The text is a std::string because a char pointer would lose what follows a NUL byte.
struct MalformedCase {
    std::string middle;  // the second of three games
    const char* error;   // what the second game's error starts with; "" when it is read
};

// Some moves are refused for the position and not the spelling: 3... Qh4 is blocked by the knight
// on f6, and 4... Ke7 steps next to the queen that has just given mate. Numbers in the messages
// follow PGN, with "..." for Black.
const MalformedCase MALFORMED_CASES[] = {
    {"[Event \"x\"]\n\n1. e4 e5 2. Ke3 *", "move 2. Ke3: not a legal move"},
    {"[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nf6 3. Bc4 Qh4 *", "move 3... Qh4: not a legal move"},
    {"[Event \"x\"]\n\n1. e4 Zz9 *", "move 1... Zz9: not a legal move"},
    {"[Event \"x\"]\n\n1. e4 {never closed", "comment without its closing brace"},
    {"[Event \"x\"]\n\n1. e4 (1. d4 d5 *", "variation without its ')'"},
    {"[Event \"x\"]\n\n1. e4 ) e5 *", "')' without its '('"},
    {"[Event \"x\"]\n\n$3 1. e4 *", "NAG before the first move"},
    {"[Event \"x\"]\n\n(1. d4) 1. e4 *", "variation before the first move"},
    {"[Event \"x\"]\n\n1. e4 @ e5 *", "unexpected character '@'"},
    {with_nul("[Event \"x\"]\n\n1. e4 {a ~ b} e5 *"), "binary data (a NUL byte) in a comment"},
    {with_nul("[Event \"x\"]\n\n1. e4 ; a ~ b\n e5 *"), "binary data (a NUL byte) in a comment"},
    {with_nul("[Event \"x\"]\n\n1. e4 ~ e5 *"), "binary data (a NUL byte)"},
    {with_nul("[Event \"x\"]\n[White \"a~b\"]\n\n1. e4 *"), "unreadable tag pair"},
    {"[Event \"x\"]\n\n1. e4 $ e5 *", "NAG without a number"},
    {"[Event \"x\"]\n[White unquoted]\n\n1. e4 *", "unreadable tag pair"},
    {"[Event \"x\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *", "bad FEN tag: illegal position"},
    {"[Event \"x\"]\n[FEN \"rnbqkbnr/pppppppp w KQkq - 0 1\"]\n\n1. e4 *", "bad FEN tag: bad FEN at character"},
    {"[Event \"x\"]\n[Variant \"Crazyhouse\"]\n\n1. e4 *", "variant \"Crazyhouse\" is not played"},
    {"[Event \"x\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# Ke7 1-0", "move 4... Ke7: not a legal move"},
    {"[Event \"x\"]\n\n1. e4 e5 *", ""},
};

TEST(PgnReader, MalformedGamesAreNamedAndTheRestRead) {
    for (const MalformedCase& c : MALFORMED_CASES) {
        const std::string text = std::string("[Event \"first\"]\n\n1. d4 d5 *\n\n") + c.middle +
                                 "\n\n[Event \"last\"]\n\n1. c4 c5 1-0\n";
        const PgnFile file = pgn_read(text);
        EXPECT_EQ(file.error, "") << c.middle;
        ASSERT_GE(file.games.size(), 2u) << c.middle;
        EXPECT_EQ(file.games[0].error, "") << c.middle;
        EXPECT_EQ(file.games[0].moves.size(), 2u) << c.middle;
        // Only the start is compared, so a row can leave out a varying tail, such as the character
        // number after "bad FEN at character".
        EXPECT_EQ(file.games[1].error.substr(0, strlen(c.error)), c.error) << c.middle;
        if (*c.error != 0) {
            EXPECT_NE(file.games[1].error, "") << c.middle;
        }
        // An unclosed comment or variation runs to the end: no third game then.
        if (file.games.size() == 3) {
            EXPECT_EQ(file.games[2].error, "") << c.middle;
            EXPECT_EQ(pgn_tag(file.games[2], "Event"), "last") << c.middle;
        }
    }
}

struct NotPgnCase {
    std::string text;
    const char* error;
};

TEST(PgnReader, InputThatIsNotPgnAtAll) {
    // The explicit length 12 keeps the two NUL bytes and the text after them. In the fourth row
    // both games hold NUL bytes, so the whole input is refused, unlike a single such game between
    // good ones. Blank text and a lone '%' line count as no games, while prose is reported as not
    // PGN.
    const NotPgnCase cases[] = {
        {"", "no games in the input"},
        {"   \n\n  \r\n", "no games in the input"},
        {std::string("PK\x03\x04\0\0binary", 12), "the input is not PGN: it holds binary data"},
        {with_nul("[Event \"x\"]\n\n1. e4 {~} *\n[Event \"y\"]\n\n~~~"), "the input is not PGN: it holds binary data"},
        {"Dear reader, this is a letter.\n", "the input is not PGN: no tag pair and no legal move in it"},
        {"%only an escape line\n", "no games in the input"},
    };
    for (const NotPgnCase& c : cases) EXPECT_EQ(pgn_read(c.text).error, c.error) << c.text;
}

}  // namespace
