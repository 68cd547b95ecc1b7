// Conversations with the built engine at Threads 4: the main thread still
// answers, stops and quits while the helpers search.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/legal.h"
#include "support/board_check.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// Both sides may still castle on either wing here, so the legal moves that an answer is matched
// against include castling.
constexpr const char* MIDDLEGAME = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The legal move of the board written as the text, or MOVE_NONE.
Move legal_move(const Board& board, const std::string& text) {
    // The generator works on a copy because `board` is const here, and the caller goes on to play
    // the found move on its own board.
    Board copy = board;
    MoveList list;
    gen_legal_moves(list, copy);
    for (int i = 0; i < list.size; ++i) {
        char written[8];
        move_to_text(list.moves[i], written, sizeof written);
        // The whole text has to match, so a castling move or a promotion is accepted only in the
        // spelling move_to_text gives it.
        if (text == written) return list.moves[i];
    }
    return MOVE_NONE;
}

// "bestmove B [ponder P]": B legal in the position, P legal after B.
void expect_legal_bestmove(const char* fen, const std::string& line) {
    char best[8] = "", ponder[8] = "";
    // The result counts the words filled in: "bestmove e2e4 ponder e7e5" gives 2, "bestmove e2e4"
    // gives 1, and a line with no move gives less than 1, which the next check refuses. %7s leaves
    // the eighth byte for the terminator.
    const int words = std::sscanf(line.c_str(), "bestmove %7s ponder %7s", best, ponder);
    ASSERT_GE(words, 1) << line;
    Board board = board_of(fen);
    const Move move = legal_move(board, best);
    ASSERT_NE(move, MOVE_NONE) << line;
    if (words < 2) return;
    UndoRecord undo;
    move_make(board, move, undo);
    EXPECT_NE(legal_move(board, ponder), MOVE_NONE) << line;
}

// Returns void because the ASSERT macros leave a function without a value. The banner is read off
// first, so later reads begin with what the engine says to the commands.
void start(EngineProcess& engine, const char* fen) {
    ASSERT_TRUE(engine_start(engine));
    std::string banner;
    ASSERT_TRUE(engine_read_line(engine, banner));
    engine_send(engine, "setoption name Threads value 4");
    engine_send(engine, std::string("position fen ") + fen);
}

int count_starting(const Lines& lines, const std::string& prefix) {
    int count = 0;
    // A search from index 0 backwards can match only at the very start of the line; the comparison
    // then adds 1 or 0.
    for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0;
    return count;
}

TEST(ThreadsProtocol, GoInfiniteThenStopPrintsOneLegalBestmove) {
    EngineProcess engine;
    start(engine, MIDDLEGAME);
    // The position is sent once, before the loop, so rounds two and three also show that the
    // engine keeps it after a stopped search.
    for (int round = 0; round < 3; ++round) {
        engine_send(engine, "go infinite");
        // The space after the 6 keeps "info depth 60" from matching. Waiting for this line makes
        // sure that the search is well under way when "stop" arrives.
        Lines out = engine_read_until(engine, "info depth 6 ", 30000);
        ASSERT_EQ(out.back().rfind("info depth 6 ", 0), 0u) << round;
        engine_send(engine, "stop");
        out = engine_read_until(engine, "bestmove", 10000);
        ASSERT_EQ(out.back().rfind("bestmove ", 0), 0u) << round;
        expect_legal_bestmove(MIDDLEGAME, out.back());
        // Exactly one: nothing follows until the next command.
        EXPECT_TRUE(engine_silent_for(engine, 300)) << round;
    }
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

TEST(ThreadsProtocol, IsreadyDuringASearchIsAnsweredAndTheSearchGoesOn) {
    EngineProcess engine;
    start(engine, MIDDLEGAME);
    engine_send(engine, "go infinite");
    engine_read_until(engine, "info depth 4 ", 30000);
    engine_send(engine, "isready");
    Lines out = engine_read_until(engine, "readyok", 10000);
    ASSERT_EQ(out.back(), "readyok");
    // `out` holds what was printed between the depth 4 line and "readyok", so a best move in it
    // would mean that the search had ended early.
    EXPECT_EQ(count_starting(out, "bestmove"), 0);
    engine_send(engine, "stop");
    out = engine_read_until(engine, "bestmove", 10000);
    expect_legal_bestmove(MIDDLEGAME, out.back());
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

TEST(ThreadsProtocol, QuitDuringASearchExitsWithStatusZero) {
    EngineProcess engine;
    start(engine, MIDDLEGAME);
    engine_send(engine, "go infinite");
    engine_read_until(engine, "info depth 5 ", 30000);
    // No "stop" comes first: "quit" alone has to end an infinite search and let the process leave
    // with status 0.
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine, 10000), 0);
    engine_stop(engine);
}

TEST(ThreadsProtocol, EndOfInputDuringASearchPrintsTheMoveAndExits) {
    EngineProcess engine;
    start(engine, MIDDLEGAME);
    engine_send(engine, "go infinite");
    engine_read_until(engine, "info depth 5 ", 30000);
    // No command is sent here; the closed input itself has to end the search. The best move is
    // read before the wait, since it is expected ahead of the exit.
    engine_close_input(engine);
    Lines out = engine_read_until(engine, "bestmove", 10000);
    ASSERT_EQ(out.back().rfind("bestmove ", 0), 0u);
    expect_legal_bestmove(MIDDLEGAME, out.back());
    EXPECT_EQ(engine_wait(engine, 10000), 0);
    engine_stop(engine);
}

// Timed searches from a few positions: every best and ponder move legal.
TEST(ThreadsProtocol, TimedSearchesGiveLegalMoves) {
    // The third position has a single legal move, e1d2, as the king is in check and every other
    // square is covered. In the fourth, b1b8 mates, and after it no ponder move could be legal.
    const char* const fens[] = {
        MIDDLEGAME,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "3k4/8/8/8/8/8/3r4/r3K3 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/1R4K1 w - - 0 1",
        START_FEN,
    };
    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    engine_send(engine, "setoption name Threads value 4");
    for (const char* fen : fens) {
        engine_send(engine, std::string("position fen ") + fen);
        engine_send(engine, "go movetime 300");
        // The first read also passes over the banner, which this test does not read apart; only
        // the last line is judged.
        Lines out = engine_read_until(engine, "bestmove", 10000);
        ASSERT_EQ(out.back().rfind("bestmove ", 0), 0u) << fen;
        expect_legal_bestmove(fen, out.back());
    }
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0);
    engine_stop(engine);
}

}  // namespace
