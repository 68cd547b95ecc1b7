// The built engine searches thousands of random legal positions briefly, one
// after another in one process: every best move, ponder move and principal
// variation it reports must be legal, and the process must stay alive. Under
// the sanitizer build this is the engine with ASan and UBSan.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "reliability/random_positions.h"
#include "rules/legal.h"
#include "support/board_check.h"
#include "support/engine_process.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Plays the texts from `first` on as legal moves; the first that is not
// one is returned (empty when all were legal).
std::string first_illegal(Board board, const std::vector<std::string>& texts, size_t first) {
    // The board is a copy, so the caller can check several lines from the same root position.
    for (size_t i = first; i < texts.size(); ++i) {
        MoveList list;
        gen_legal_moves(list, board);
        Move found = MOVE_NONE;
        for (int j = 0; j < list.size; ++j) {
            char text[8];
            move_to_text(list.moves[j], text, sizeof text);
            // Legal moves are turned into text and compared, so no parser has to cope with a
            // malformed move from the engine.
            if (texts[i] == text) found = list.moves[j];
        }
        // The words come from words_of, which never yields an empty one, so an empty result can
        // only mean that every move was legal.
        if (found == MOVE_NONE) return texts[i];
        UndoRecord undo;
        move_make(board, found, undo);
        board_history_trim(board);
    }
    return {};
}

// The coverage test below sets floors on the feature counts; the stress tests check only how many
// positions were searched.
struct StressTally {
    int searched = 0, in_check = 0, en_passant = 0, many_queens = 0, few_men = 0, no_moves = 0;
};

// A failed ASSERT leaves only this function, and the calling test carries on, so its check of the
// searched count fails as well.
void stress(int count, unsigned seed, StressTally& tally) {
    std::vector<RandomPosition> positions = random_positions(count, seed);
    static const char* const GOES[] = {"go depth 2", "go depth 1", "go movetime 5", "go depth 3 movetime 20"};
    // One process serves every position and no new-game command is sent between them, so each
    // search starts with whatever the earlier ones left behind.
    EngineProcess engine;
    ASSERT_TRUE(engine_start(engine));
    for (size_t i = 0; i < positions.size(); ++i) {
        const RandomPosition& p = positions[i];
        // The four commands take turns, so 120 positions give each of them 30 searches.
        const char* go = GOES[i % 4];
        engine_send(engine, "position fen " + p.fen);
        engine_send(engine, go);
        std::vector<std::string> lines = engine_read_until(engine, "bestmove", 20000);
        ASSERT_FALSE(lines.empty()) << "no reply to " << go << " in " << p.fen;
        ASSERT_EQ(lines.back().rfind("bestmove", 0), 0u)
            << "no best move to " << go << " in " << p.fen << "\n" << engine_read_stderr(engine);

        Board board = board_of(p.fen.c_str());
        std::vector<std::string> best = words_of(lines.back());
        if (p.no_moves) {
            EXPECT_EQ(lines.back(), "bestmove 0000") << p.fen;
        } else {
            // The reply is either "bestmove e2e4" or "bestmove e2e4 ponder e7e5". Dropping the
            // keywords leaves one or two moves, and the ponder move is checked in the position
            // after the best move.
            ASSERT_TRUE(best.size() == 2 || (best.size() == 4 && best[2] == "ponder")) << lines.back();
            best.erase(best.begin());
            if (best.size() == 3) best.erase(best.begin() + 1);
            EXPECT_EQ(first_illegal(board, best, 0), "") << lines.back() << " in " << p.fen;
        }
        for (const std::string& line : lines) {
            std::vector<std::string> words = words_of(line);
            for (size_t w = 0; w < words.size(); ++w) {
                if (words[w] != "pv") continue;
                // Everything after "pv" is read as a move, so the variation must be the last field
                // on its line.
                EXPECT_EQ(first_illegal(board, words, w + 1), "") << line << " in " << p.fen;
            }
        }
        ++tally.searched;
        tally.in_check += p.in_check;
        tally.en_passant += p.en_passant;
        tally.many_queens += p.many_queens;
        tally.few_men += p.few_men;
        tally.no_moves += p.no_moves;
    }
    // An answer here shows that the engine survived the last search, and the exit status then
    // covers its shutdown.
    engine_send(engine, "isready");
    EXPECT_EQ(engine_read_until(engine, "readyok").back(), "readyok");
    engine_send(engine, "quit");
    EXPECT_EQ(engine_wait(engine), 0) << engine_read_stderr(engine);
}

}  // namespace

// The generator reaches every kind of position the stress test promises.
TEST(RandomPositions, CoverChecksEnPassantQueensAndEndings) {
    // One position can count under several headings, so the sums may exceed 2000. The seed is
    // fixed, so the counts change only when the generator or the rules code does.
    StressTally t;
    for (const RandomPosition& p : random_positions(2000, 7)) {
        t.in_check += p.in_check;
        t.en_passant += p.en_passant;
        t.many_queens += p.many_queens;
        t.few_men += p.few_men;
        t.no_moves += p.no_moves;
    }
    EXPECT_GE(t.in_check, 50);
    EXPECT_GE(t.en_passant, 10);
    EXPECT_GE(t.many_queens, 20);
    EXPECT_GE(t.few_men, 100);
    EXPECT_GE(t.no_moves, 5);
}

TEST(Stress, BriefSearchesOfRandomPositions) {
    StressTally tally;
    stress(120, 1, tally);
    EXPECT_EQ(tally.searched, 120);
}

// A different seed from the brief test, so the long run does not just repeat its positions.
TEST(StressLong, ThousandsOfRandomPositions) {
    StressTally tally;
    stress(3000, 2, tally);
    EXPECT_EQ(tally.searched, 3000);
}
