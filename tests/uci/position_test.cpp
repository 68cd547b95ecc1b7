#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/legal.h"
#include "support/board_check.h"
#include "support/engine_process.h"
#include "uci/position.h"

namespace {

// Runs a "position" line on a board and returns the board.
Board position(const std::string& line) {
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    static Board board;
    uci_position(board, buffer.data());
    std::string why;
    EXPECT_TRUE(board_consistent(board, &why)) << line << ": " << why;
    return board;
}

// The board of the FEN with the move texts played one by one.
Board played(const char* fen, const std::vector<const char*>& moves) {
    Board board = board_of(fen);
    for (const char* text : moves) {
        UndoRecord undo;
        move_make(board, move_from_text(text, board), undo);
    }
    return board;
}

void expect_same(const Board& actual, const Board& expected, const std::string& line) {
    std::string why;
    EXPECT_TRUE(board_equal(actual, expected, &why)) << line << ": " << why;
}

#define KIWIPETE "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

struct PositionCase { const char* line; const char* fen; std::vector<const char*> moves; };
const PositionCase POSITION_CASES[] = {
    {"position startpos", START_FEN, {}},
    {"position startpos moves e2e4 e7e5", START_FEN, {"e2e4", "e7e5"}},
    {"position moves e2e4 e7e5", START_FEN, {"e2e4", "e7e5"}},            // no startpos word
    {"position anything moves e2e4 e7e5", START_FEN, {"e2e4", "e7e5"}},
    {"position startpos moves  e2e4   e7e5 ", START_FEN, {"e2e4", "e7e5"}}, // extra blanks
    {"position startpos moves", START_FEN, {}},                            // "moves" without blank
    {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1 e8d7",
     "4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1", "e8d7"}},
    {"position fen 4k3/8/8/8/8/8/8/4K2R w K - moves e1g1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1"}},
    {"position fen " KIWIPETE " moves e1c1 b4c3 d5e6 c3b2 c1b1 e8d8 e6f7 a8b8 f7f8q",
     KIWIPETE, {"e1c1", "b4c3", "d5e6", "c3b2", "c1b1", "e8d8", "e6f7", "a8b8", "f7f8q"}},
    {"position fen " KIWIPETE " moves e1c1 b4c3 d5e6 c3b2 e6f7 e8d8",       // e6f7 ignores the check
     KIWIPETE, {"e1c1", "b4c3", "d5e6", "c3b2"}},
    {"position fen 4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1 moves e2e4 d4e3", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1",
     {"e2e4", "d4e3"}},
    // The first bad text ends the list; the moves before it stand.
    {"position startpos moves e2e4 e2e4 d7d5", START_FEN, {"e2e4"}},       // no man on e2 any more
    {"position startpos moves e2e4 e7e5 e1g1 g8f6", START_FEN, {"e2e4", "e7e5"}},  // castling through men
    {"position startpos moves e2e5 e7e5", START_FEN, {}},                  // not how a pawn moves
    {"position startpos moves e2e4 e7e", START_FEN, {"e2e4"}},             // too short at the end
    {"position startpos moves e2e4 e7e5x g1f3", START_FEN, {"e2e4"}},      // bad fifth character
    {"position startpos moves e2e4 e7e5qq", START_FEN, {"e2e4"}},          // six characters
    {"position startpos moves e2e4 e7e9 g1f3", START_FEN, {"e2e4"}},
    {"position startpos moves g1f3 e7e5 f3e5 e8e7 e5d7 e7e6 d7f8 e6e5 f8g6 e5e4 g6h8 e4f3 h8g6 d8e7",
     START_FEN, {"g1f3", "e7e5", "f3e5", "e8e7", "e5d7", "e7e6", "d7f8", "e6e5", "f8g6", "e5e4", "g6h8"}},  // into check
    {"position fen 4k3/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8 e8d7", "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", {}},
    {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2 e8e7 e2e1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
     {"e1e2", "e8e7", "e2e1"}},
    {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2 e7e6", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {"e1e2"}},
    {"position startpos moves e2e4 e1e2 e8e7", START_FEN, {"e2e4"}},      // white's king, black to move
    {"position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1f2", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", {}},
};

TEST(Position, MovesList) {
    for (const PositionCase& c : POSITION_CASES) {
        const std::string line = c.line;
        expect_same(position(line), played(c.fen, c.moves), line);
    }
}

TEST(Position, FenAndMovesTextIsCut) {
    // The FEN ends before " moves": its last field is the move number 7.
    const Board board = position("position fen 4k3/8/8/8/8/8/8/4K3 w - - 12 7 moves e1e2");
    EXPECT_EQ(board.reversible_plies, 13);
    EXPECT_EQ(board.history_size, 13);
}

// Knights out and back, over and over: thousands of legal moves.
std::string knight_shuffle(int rounds) {
    std::string line = "position startpos moves";
    for (int i = 0; i < rounds; ++i) line += " g1f3 g8f6 f3g1 f6g8";
    return line;
}

TEST(Position, LongMoveListKeepsHistoryInBounds) {
    const int rounds = 3000;  // 12000 moves, about 60000 bytes
    const std::string line = knight_shuffle(rounds);
    ASSERT_LT(line.size(), 65535u);
    const Board board = position(line);
    const Board start = board_of(START_FEN);
    EXPECT_EQ(board.key, start.key);
    EXPECT_EQ(board.reversible_plies, 4 * rounds);
    EXPECT_GE(board.history_size, HISTORY_KEEP);
    EXPECT_LE(board.history_size, HISTORY_TRIM_AT);
    // The newest entries are the shuffle's positions: 4 plies back is here again.
    EXPECT_EQ(board.key_history[board.history_size - 4], board.key);
    EXPECT_NE(board.key_history[board.history_size - 1], board.key);
    // Room for the deepest search path on top.
    EXPECT_LE(board.history_size + 512, KEY_HISTORY_SIZE);

    const Board more = position(knight_shuffle(rounds) + " e2e4 e7e5");
    EXPECT_EQ(more.reversible_plies, 0);
    EXPECT_EQ(more.key, played(START_FEN, {"e2e4", "e7e5"}).key);
}

TEST(Position, LongClockKeepsHistoryInBounds) {
    const Board board = position("position fen 4k3/8/8/8/8/8/8/4K2R w K - 5000 1 moves h1h2 e8e7");
    EXPECT_EQ(board.reversible_plies, 5002);
    EXPECT_EQ(board.history_size, HISTORY_KEEP + 2);
    // A search on top can go as deep as it likes without leaving the array.
    Board search = board;
    std::vector<UndoRecord> undos(300);
    std::vector<Move> moves;
    for (int ply = 0; ply < 300; ++ply) {
        MoveList list;
        gen_legal_moves(list, search);
        ASSERT_GT(list.size, 0);
        moves.push_back(list.moves[0]);
        move_make(search, list.moves[0], undos[ply]);
    }
    EXPECT_LT(search.history_size, KEY_HISTORY_SIZE);
    for (int ply = 299; ply >= 0; --ply) move_unmake(search, moves[ply], undos[ply]);
    std::string why;
    EXPECT_TRUE(board_equal(search, board, &why)) << why;
}

TEST(Position, BadFenIsFatal) {
    static Board board;
    char line[] = "position fen 8/8/8 w - - 0 1 moves e2e4";
    EXPECT_EQ(fatal_message([&] { uci_position(board, line); }), "board_from_fen(): bad FEN (pos=5)\n");
    char illegal[] = "position fen 4k3/8/8/8/8/8/8/4K2K w - - 0 1";
    EXPECT_EQ(fatal_message([&] { uci_position(board, illegal); }), "board_init_list(): illegal position\n");
}

// Over pipes: the position is seen through the search's answer. After
// 1. f3 e5 2. g4 black mates at once with d8h4.
struct PipeCase { const char* position; const char* bestmove; };
const PipeCase PIPE_CASES[] = {
    {"position startpos moves f2f3 e7e5 g2g4", "bestmove d8h4"},
    {"position moves f2f3 e7e5 g2g4", "bestmove d8h4"},
    {"position fen rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2 moves g2g4", "bestmove d8h4"},
    {"position startpos moves f2f3 e7e5 g2g4 e2e5 d8h4", "bestmove d8h4"},  // the list ends at e2e5
    {"position startpos moves f2f3 e7e5 g2g4 d8h5", "bestmove d8h4"},       // d8h5 is blocked
    {"position fen k7/8/1K6/8/8/8/8/7R w - - 0 1 moves h1h7", "bestmove a8b8"},  // the one reply
};

TEST(PositionPipes, PositionSeenThroughTheSearch) {
    for (const PipeCase& c : PIPE_CASES) {
        const EngineRun run = engine_run(std::string(c.position) + "\ngo depth 1\nisready\nquit\n");
        EXPECT_EQ(run.status, 0) << c.position << run.err;
        bool found = false;
        for (const std::string& line : run.out)
            if (line.rfind("bestmove ", 0) == 0) {
                EXPECT_EQ(line.substr(0, std::string(c.bestmove).size()), c.bestmove) << c.position;
                found = true;
            }
        EXPECT_TRUE(found) << c.position;
    }
}

TEST(PositionPipes, LongMoveListThenSearch) {
    const EngineRun run =
        engine_run(knight_shuffle(3000) + " f2f3 e7e5 g2g4\ngo depth 3\nisready\nquit\n", {}, 60000);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out[run.out.size() - 2].substr(0, 13), "bestmove d8h4");
    EXPECT_EQ(run.out.back(), "readyok");
}

// 13,107 plies, 65,558 bytes: longer than any fixed line buffer, Black to
// move. Of the two moves searched only the side to move's is legal.
TEST(PositionPipes, LineOverSixtyFourKilobytesIsReadWhole) {
    const std::string line = knight_shuffle(3276) + " g1f3 g8f6 f3g1";
    ASSERT_EQ(line.size(), 65558u);
    const EngineRun run = engine_run(line + "\ngo depth 1 searchmoves e7e5 d2d4\nisready\nquit\n", {}, 60000);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out[run.out.size() - 2], "bestmove e7e5");
    EXPECT_EQ(run.out.back(), "readyok");
}

TEST(PositionPipes, LongClockThenSearch) {
    const EngineRun run = engine_run("position fen 4k3/8/8/8/8/8/8/4K2R w K - 5000 1\ngo depth 4\nisready\nquit\n");
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), "readyok");
}

struct FatalCase { const char* input; const char* message; };
constexpr FatalCase FATAL_CASES[] = {
    {"position fen 8/8/8 w - - 0 1\nisready\n", "board_from_fen(): bad FEN (pos=5)\n"},
    {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1 moves e2e4\nisready\n",
     "board_from_fen(): bad FEN (pos=52)\n"},
    {"position fen 4k3/8/8/8/8/8/8/4K2K w - - 0 1\nisready\n", "board_init_list(): illegal position\n"},
};

TEST(PositionPipes, BadFenEndsTheProcess) {
    for (const FatalCase& c : FATAL_CASES) {
        const EngineRun run = engine_run(c.input);
        EXPECT_EQ(run.status, 1) << c.input;
        EXPECT_EQ(run.err, c.message) << c.input;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.size(), 1u) << "only the banner";
    }
}

}  // namespace

namespace {

// "position" lines read as with UCI_Chess960: KQkq as X-FEN and castling
// as the king taking its rook; the engine's own form (the king's move to its
// target) is read too.
struct Chess960Case { const char* line; bool chess960; const char* fen; std::vector<const char*> moves; };
const Chess960Case CHESS960_CASES[] = {
    {"position fen 1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1 moves g1b1 g8h8", true,
     "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", {"g1b1", "g8h8"}},
    {"position fen 1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1 moves g1b1 g8h8", true,  // X-FEN
     "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", {"g1b1", "g8h8"}},
    {"position fen 4k3/8/8/8/8/8/8/5KR1 w G - 0 1 moves f1g1", true, "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {"f1g1"}},
    {"position fen " KIWIPETE " moves e1h1 e8a8", true, KIWIPETE, {"e1h1", "e8a8"}},
    {"position fen " KIWIPETE " moves e1g1 e8c8", true, KIWIPETE, {"e1h1", "e8a8"}},
    // Without the option the king taking its rook is no move: the list ends.
    {"position fen " KIWIPETE " moves e1h1 e8a8", false, KIWIPETE, {}},
    // Nor is KQkq X-FEN: no rook in the corner, no right.
    {"position fen 1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1 moves g1b1", false,
     "1r4kr/8/8/8/8/8/8/1R4KR w - - 0 1", {}},
};

TEST(Position, Chess960CastlingText) {
    for (const Chess960Case& c : CHESS960_CASES) {
        std::string line = c.line;
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        static Board board;
        uci_position(board, buffer.data(), c.chess960);
        Board expected = board_of(c.fen);
        for (const char* text : c.moves) {
            UndoRecord undo;
            const Move move = move_from_text(text, expected, true);
            move_make(expected, move, undo);
        }
        expect_same(board, expected, line);
    }
}

// Over pipes with UCI_Chess960 set: castling read in the king-takes-rook
// form, and a best move that castles written in it. In the first position
// castling is white's only move; after the castle in the second, black's
// king is boxed in by the queen and the pawn move is the one reply.
TEST(PositionPipes, Chess960CastlingInKingTakesRookForm) {
    const PipeCase CASES[] = {
        {"position fen k4r2/8/8/8/8/7p/7P/6KR w H - 0 1", "bestmove g1h1"},
        {"position fen k7/2Q5/7p/8/8/8/P7/R2K4 w A - 0 1 moves d1a1", "bestmove h6h5"},
        {"position fen k7/2Q5/7p/8/8/8/P7/R2K4 w KQ - 0 1 moves d1a1", "bestmove h6h5"},  // X-FEN
    };
    for (const PipeCase& c : CASES) {
        const EngineRun run = engine_run("setoption name UCI_Chess960 value true\n" + std::string(c.position) +
                                         "\ngo depth 2\nisready\nquit\n");
        EXPECT_EQ(run.status, 0) << c.position << run.err;
        ASSERT_GE(run.out.size(), 2u) << c.position;
        EXPECT_EQ(run.out[run.out.size() - 2].substr(0, std::string(c.bestmove).size()), c.bestmove) << c.position;
        EXPECT_EQ(run.out.back(), "readyok");
    }
}

}  // namespace
