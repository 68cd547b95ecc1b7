#include <gtest/gtest.h>

#include <string>

#include "rules/fen.h"
#include "board/move.h"
#include "support/board_check.h"

namespace {

Cell cell(const char* name) { return cell_from_text(name); }

TEST(Fen, StartPosition) {
    const Board board = board_of(START_FEN);
    EXPECT_EQ(board.castling, 15);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.reversible_plies, 0);
    EXPECT_EQ(board.history_size, 0);
    EXPECT_EQ(board.side_to_move, WHITE);
    EXPECT_EQ(board.total_count, 32);
    const char* pieces[] = {"e1", "d1", "a1", "h1", "c1", "f1", "b1", "g1"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(board.piece_list[WHITE][i], cell(pieces[i])) << i;
    const char* black[] = {"e8", "d8", "a8", "h8", "c8", "f8", "b8", "g8"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(board.piece_list[BLACK][i], cell(black[i])) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(board.pawn_list[WHITE][i], A2 + i);
    EXPECT_EQ(board.piece_list[WHITE][8], 0);
    EXPECT_EQ(board.pawn_list[BLACK][8], 0);
    EXPECT_EQ(board.pawn_files[WHITE][4], 2);  // rank 2 is bit 1 for white
    EXPECT_EQ(board.pawn_files[BLACK][11], 2); // rank 7 is bit 1 for black
    EXPECT_EQ(board.pst_opening, 0);
    EXPECT_EQ(board.pst_endgame, 0);
    std::string why;
    EXPECT_TRUE(board_consistent(board, &why)) << why;
}

TEST(Fen, PieceListOrder) {
    // Knights, bishops, rooks and queens scattered: king first, then by type,
    // Square64 order within a type.
    const Board board = board_of("4k3/8/8/8/8/8/8/NQRBKRNQ w - - 0 1");
    const char* order[] = {"e1", "b1", "h1", "c1", "f1", "d1", "a1", "g1"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(board.piece_list[WHITE][i], cell(order[i])) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(board.list_index[cell(order[i])], i);
}

struct RightsCase { const char* fen; int castling; };
constexpr RightsCase RIGHTS_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
    {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", 2 | 4 | 8},  // white rook on g1
    {"r3k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1", 1 | 4 | 8},
    {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 4 | 8},       // white king off e1
    {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2 | 4},
    {"r3k3/7r/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2 | 8},
    {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 1 | 8},
    {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
    {"r3k2b/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2 | 8},   // a bishop is no rook
};

TEST(Fen, CastlingNeedsKingAndRookAtHome) {
    for (const RightsCase& c : RIGHTS_CASES) EXPECT_EQ(board_of(c.fen).castling, c.castling) << c.fen;
}

// Read as Chess960 (X-FEN) or not; rights without their king on the back
// rank and a rook on the cell or wing named are dropped.
struct Rights960Case { const char* fen; bool chess960; int castling; };
constexpr Rights960Case RIGHTS_960_CASES[] = {
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", false, 15},  // Shredder letters in either reading
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", true, 15},   // X-FEN: the outermost rooks
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", false, 0},   // standard: no rook in a corner
    {"1r2k1r1/8/8/8/8/8/8/1R2K3 w GBgb - 0 1", false, 2 | 4 | 8},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1B1 w GBgb - 0 1", false, 2 | 4 | 8},  // a bishop on g1
    {"1r2k1r1/8/8/8/8/8/4K3/1R4R1 w GBgb - 0 1", false, 4 | 8},     // the king off its rank
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w EBgb - 0 1", false, 2 | 4 | 8}, // the king's own file
    {"rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", false, 4 | 8},
    {"rk5r/8/8/8/8/8/8/4K3 b kq - 0 1", true, 4 | 8},
    {"rk5r/8/8/8/8/8/8/4K3 b kq - 0 1", false, 0},
};

TEST(Fen, Chess960CastlingNeedsKingAndRookInPlace) {
    for (const Rights960Case& c : RIGHTS_960_CASES) {
        Board board{};
        board_from_fen(board, c.fen, c.chess960);
        EXPECT_EQ(board.castling, c.castling) << c.fen << (c.chess960 ? " (X-FEN)" : "");
    }
}

// Each position in one notation, written back in X-FEN and in Shredder-FEN;
// both texts read back to the same board.
struct NotationCase { const char* fen; const char* x_fen; const char* shredder; };
const NotationCase NOTATION_CASES[] = {
    {START_FEN, START_FEN, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 1",
     "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 1",
     "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 1"},
    // An inner rook keeps its file letter in X-FEN; the outer one is K or Q.
    {"rr2k2r/8/8/8/8/8/8/RR2K1RR w GBhb - 0 1", "rr2k2r/8/8/8/8/8/8/RR2K1RR w GBkb - 0 1",
     "rr2k2r/8/8/8/8/8/8/RR2K1RR w GBhb - 0 1"},
    {"rr2k2r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", "rr2k2r/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1",
     "rr2k2r/8/8/8/8/8/8/RR2K1RR w HAha - 0 1"},
    {"4k3/8/8/3pP3/8/8/8/R3K2R w Q d6 7 1", "4k3/8/8/3pP3/8/8/8/R3K2R w Q d6 7 1",
     "4k3/8/8/3pP3/8/8/8/R3K2R w A d6 7 1"},
    {"2r1kr2/8/8/8/8/8/8/2R1KR2 b fc - 0 1", "2r1kr2/8/8/8/8/8/8/2R1KR2 b kq - 0 1",
     "2r1kr2/8/8/8/8/8/8/2R1KR2 b fc - 0 1"},
};

TEST(Fen, WritesAndReadsBackInEachNotation) {
    for (const NotationCase& c : NOTATION_CASES) {
        Board board{};
        board_from_fen(board, c.fen, true);
        EXPECT_EQ(board_to_fen(board, CASTLING_X_FEN), c.x_fen);
        EXPECT_EQ(board_to_fen(board, CASTLING_SHREDDER), c.shredder);
        for (const char* text : {c.x_fen, c.shredder}) {
            Board again{};
            board_from_fen(again, text, true);
            std::string why;
            EXPECT_TRUE(board_equal(again, board, &why)) << text << ": " << why;
        }
    }
}

struct EpCase { const char* fen; const char* ep; };
constexpr EpCase EP_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},      // no black pawn beside
    {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e3"},       // d4 pawn can take
    {"rnbqkbnr/pppppp1p/8/8/4P1p1/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},   // g4 is not beside e4
    {"rnbqkbnr/ppppp1pp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e3"},
    {"rnbqkbnr/ppp1pppp/8/8/3p4/4P3/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},   // the cell is occupied
    {"rnbqkbnr/ppp1pppp/8/8/3pN3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},    // no pawn passed
    {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", "a6"},                                   // edge file
    {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", "b6"},
    {"4k3/8/8/1pP5/8/8/8/4K3 w - b6 0 1", "b6"},
    {"4k3/8/8/1p1P4/8/8/8/4K3 w - b6 0 1", nullptr},
    {"4k3/8/8/7p/8/8/8/4K3 w - h6 0 1", nullptr},
};

TEST(Fen, EnPassantKeptOnlyWhenACaptureIsPossible) {
    for (const EpCase& c : EP_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(board.ep_square, c.ep ? cell(c.ep) : 0) << c.fen;
        std::string why;
        EXPECT_TRUE(board_consistent(board, &why)) << c.fen << ": " << why;
    }
}

struct ClockCase { const char* fen; int plies; int history; };
constexpr ClockCase CLOCK_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0},          // no clocks at all
    {"4k3/8/8/8/8/8/8/4K3 w - - ", 0, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 10 40", 10, 10},
    {"4k3/8/8/8/8/8/8/4K3 w - - 7", 7, 7},        // no move number
    {"4k3/8/8/8/8/8/8/4K3 w - - x 3", 0, 0},      // not a number: not read
    {"4k3/8/8/8/8/8/8/4K3 w - - 5000 1", 5000, HISTORY_KEEP},
    {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", 999999999, HISTORY_KEEP},
};

TEST(Fen, ClockAndHistory) {
    for (const ClockCase& c : CLOCK_CASES) {
        const Board board = board_of(c.fen);
        EXPECT_EQ(board.reversible_plies, c.plies) << c.fen;
        EXPECT_EQ(board.history_size, c.history) << c.fen;
        for (int i = 0; i < board.history_size; ++i) ASSERT_EQ(board.key_history[i], 0u) << c.fen;
    }
}

struct BadFenCase { const char* fen; int position; };
constexpr BadFenCase BAD_FEN_CASES[] = {
    {"8/8/8", 5},
    {"8/8/4", 5},
    {"", 0},
    {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},   // nine files
    {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},     // seven files
    {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},   // digit 9
    {"rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 19},  // runs past h
    {"rnbqkbnr/pppppppp/7pp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20}, // a ninth file
    {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
    {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 13},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", 43},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq - 0 1", 44},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 45},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", 45},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", 47},     // a right named twice
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QkqQ - 0 1", 49},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAKh - 0 1", 48},   // H and K both the h1 rook
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 50},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -- - 0 1", 47},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", 51},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", 52},  // white to move needs rank 6
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", 52},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", 52},
};

TEST(Fen, BadFenNamesTheWrongCharacter) {
    for (const BadFenCase& c : BAD_FEN_CASES) {
        Board board{};
        const std::string message = fatal_message([&] { board_from_fen(board, c.fen); });
        EXPECT_EQ(message, "board_from_fen(): bad FEN (pos=" + std::to_string(c.position) + ")\n") << c.fen;
    }
}

constexpr const char* ILLEGAL_POSITIONS[] = {
    "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                   // white pawn on rank 8
    "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",                   // black pawn on rank 1
    "4k3/8/8/8/8/8/8/4K2K w - - 0 1",                   // two white kings
    "8/8/8/8/8/8/8/4K3 w - - 0 1",                      // no black king
    "4k3/8/8/8/8/8/PPPPPPPP/4K2P w - - 0 1",            // pawn on rank 1 as well
    "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1",            // a ninth white pawn
    "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",            // a ninth black pawn
    "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/RRRRKRRR w - - 0 1", // 24 white men
    "4k3/8/8/8/8/NNNNNNNN/NNNNNNNN/4K3 w - - 0 1",      // 17 white pieces
    "4k3/8/8/8/8/7N/PPPPPPPP/RNBQKBNR w - - 0 1",       // 17 white men
    "4k3/8/8/8/8/8/8/4K2r b - - 0 1",                   // white, not to move, in check
    "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                   // black, not to move, in check
    "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1",                  // pawn check on the side not to move
    "4r2k/8/8/b7/8/3n4/8/4K3 w - - 0 1",                // three men check the side to move
};

TEST(Fen, IllegalPositions) {
    const std::string expected = "board_init_list(): illegal position\n";
    for (const char* fen : ILLEGAL_POSITIONS) {
        Board board{};
        const std::string message = fatal_message([&] { board_from_fen(board, fen); });
        EXPECT_EQ(message, expected) << fen;
    }
}

TEST(Fen, SixteenMenPerColourAreAccepted) {
    const Board board = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    EXPECT_EQ(board.piece_count[WHITE] + board.pawn_count[WHITE], 16);
    const Board queens = board_of("4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1");
    EXPECT_EQ(queens.kind_count[8], 7);
}

}  // namespace
