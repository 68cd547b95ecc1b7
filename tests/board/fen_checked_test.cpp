/*
 * Holds the checked FEN reader to the fatal one: a bad text must make the first return false with
 * an exact message and the second end with some message, while a good text must give equal boards
 * from both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rules/fen.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

struct BadFenCase {
    const char* fen;
    const char* error;
};

// Characters count from 1: the piece placement takes 43, so a FEN that stops there fails at 44,
// one past its end, and the rank digit of "e4" is character 53.
constexpr BadFenCase BAD_FEN_CASES[] = {
    {"", "bad FEN at character 1"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "bad FEN at character 44"},
    {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad FEN at character 19"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "bad FEN at character 43"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "bad FEN at character 45"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkZ - 0 1", "bad FEN at character 50"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1", "bad FEN at character 53"},
    // Readable, but no game reaches it.
    {"8/8/8/8/8/8/8/8 w - - 0 1", "illegal position"},
    {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "illegal position"},
    {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "illegal position"},  // the side not to move is in check
    {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "illegal position"},
};

TEST(FenChecked, ReportsWhatTheFatalReaderWouldEndOn) {
    auto board = std::make_unique<Board>();
    for (const BadFenCase& c : BAD_FEN_CASES) {
        std::string error;
        EXPECT_FALSE(board_from_fen_checked(*board, c.fen, false, &error)) << c.fen;
        EXPECT_EQ(error, c.error) << c.fen;
        // The protocol's reader still ends the process on the same text.
        EXPECT_NE(fatal_message([&] { board_from_fen(*board, c.fen); }), "") << c.fen;
    }
}

TEST(FenChecked, SetsTheSameBoardAsTheFatalReader) {
    auto checked = std::make_unique<Board>();
    auto fatal = std::make_unique<Board>();
    for (const std::string& fen : perft_and_960_fens()) {
        // A refused FEN ends the test here, since the comparison below needs a board that was set.
        ASSERT_TRUE(board_from_fen_checked(*checked, fen.c_str(), true, nullptr)) << fen;
        // Same Chess960 flag as above, so that castling rights are read alike.
        board_from_fen(*fatal, fen.c_str(), true);
        std::string why;
        EXPECT_TRUE(board_equal(*checked, *fatal, &why)) << fen << ": " << why;
    }
}

}  // namespace
