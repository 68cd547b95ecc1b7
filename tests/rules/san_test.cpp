#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "rules/fen.h"
#include "board/makemove.h"
#include "rules/legal.h"
#include "rules/san.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

// Every legal move writes to SAN and reads back to itself, and no two moves
// of a position share a text; `why` names the first failure.
bool round_trips(Board& board, bool chess960, std::string& why) {
    MoveList legal;
    gen_legal_moves(legal, board);
    std::set<std::string> seen;
    for (int i = 0; i < legal.size; ++i) {
        const Move move = legal.moves[i];
        const std::string san = san_write(move, board);
        if (!seen.insert(san).second) why = "two moves write " + san;
        if (san_read(san.c_str(), board, chess960) != move) why = san + " reads back to another move";
        if (!why.empty()) return false;
    }
    return true;
}

void expect_round_trips(const std::vector<std::string>& fens, bool chess960) {
    auto board = std::make_unique<Board>();
    for (const std::string& fen : fens) {
        board_from_fen(*board, fen.c_str(), chess960);
        std::string why;
        ASSERT_TRUE(round_trips(*board, chess960, why)) << fen << ": " << why;
        // One ply deeper as well: checks, mates and promotions arise there.
        MoveList legal;
        gen_legal_moves(legal, *board);
        for (int i = 0; i < legal.size; ++i) {
            UndoRecord undo;
            move_make(*board, legal.moves[i], undo);
            ASSERT_TRUE(round_trips(*board, chess960, why)) << fen << " after move " << i << ": " << why;
            move_unmake(*board, legal.moves[i], undo);
        }
    }
}

TEST(SanRoundTrip, EveryMoveOfThePerftPositions) { expect_round_trips(perft_fens(), false); }

TEST(SanRoundTrip, EveryMoveOfTheChess960PerftPositions) { expect_round_trips(perft960_fens(), true); }

struct SanWriteCase {
    const char* fen;
    const char* move;  // coordinate text
    const char* san;
};

constexpr SanWriteCase SAN_WRITE_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
    // Two knights reach d2: the file tells them apart.
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
    // Two rooks on one file: the rank.
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", "R1a4"},
    // Three queens: neither file nor rank alone names one.
    {"8/8/6k1/8/Q2Q4/8/8/Q3K3 w - - 0 1", "a4d1", "Qa4d1"},
    // A pinned knight is no rival.
    {"4k3/8/8/8/8/8/4r3/1N1NK3 w - - 0 1", "b1c3", "Nc3"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7d8q", "cxd8=Q+"},
    {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8n", "c8=N"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", "Ra8+"},
    // Castling that gives check.
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
};

TEST(SanWrite, WritesTheLeastThatNamesTheMove) {
    auto board = std::make_unique<Board>();
    for (const SanWriteCase& c : SAN_WRITE_CASES) {
        board_from_fen(*board, c.fen);
        const Move move = move_from_text(c.move, *board);
        EXPECT_EQ(san_write(move, *board), c.san) << c.fen << " " << c.move;
    }
}

TEST(SanWrite, Chess960CastlingIsWrittenAsCastling) {
    auto board = std::make_unique<Board>();
    // King on b1, rooks on a1 and h1: the long castle lands the king on c1.
    board_from_fen(*board, "r5kr/8/8/8/8/8/8/RK5R w HAha - 0 1", true);
    EXPECT_EQ(san_write(move_from_text("b1h1", *board, true), *board), "O-O");
    EXPECT_EQ(san_write(move_from_text("b1a1", *board, true), *board), "O-O-O");
}

struct SanReadCase {
    const char* fen;
    const char* san;
    const char* move;  // coordinate text, "" when the text names no single legal move
    bool chess960 = false;
};

const SanReadCase SAN_READ_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O+", "e1c1"},
    {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c8Q", "c7c8q"},
    {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c8=q", "c7c8q"},
    {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c8", ""},
    {"4k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c8=K", ""},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "ed6", "e5d6"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Ng1f3", "g1f3"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3!?", "g1f3"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2-e4", "e2e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Pe4", "e2e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e5", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf6", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Zf3", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Ni3", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "O-O", ""},
    // Ambiguous without the origin.
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nd2", ""},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "Nfd2", "f1d2"},
    // b is a pawn's file, B the bishop.
    {"4k3/8/8/8/8/2n5/1P6/B3K3 w - - 0 1", "bxc3", "b2c3"},
    {"4k3/8/8/B7/8/2n5/1P6/4K3 w - - 0 1", "Bxc3", "a5c3"},
    // Chess960 castling as the king's move onto its rook or to its target.
    {"r5kr/8/8/8/8/8/8/RK5R w HAha - 0 1", "Kxh1", "b1h1", true},
    {"r5kr/8/8/8/8/8/8/RK5R w HAha - 0 1", "Kc1", "b1c1", true},
    {"r5kr/8/8/8/8/8/8/RK5R w HAha - 0 1", "O-O", "b1h1", true},
};

TEST(SanRead, ReadsTheFormsFilesUseAndRefusesTheRest) {
    auto board = std::make_unique<Board>();
    for (const SanReadCase& c : SAN_READ_CASES) {
        board_from_fen(*board, c.fen, c.chess960);
        const Move expected = *c.move ? move_from_text(c.move, *board, c.chess960) : MOVE_NONE;
        EXPECT_EQ(san_read(c.san, *board, c.chess960), expected) << c.fen << " \"" << c.san << "\"";
    }
}

}  // namespace
