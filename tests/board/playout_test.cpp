/*
 * Plays random legal games from many positions to show that making and taking back moves loses
 * nothing. At each ply every legal move is tried and undone before one is picked and kept, and the
 * kept moves are finally unwound to the start. The short test also makes sure the rarer kinds of
 * move came up; the long one repeats the work at far greater length.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rules/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "rules/legal.h"
#include "support/board_check.h"
#include "support/perft_data.h"

namespace {

std::vector<std::string> playout_fens() {
    std::vector<std::string> fens = {START_FEN};
    for (const std::string& fen : perft_and_960_fens()) fens.push_back(fen);
    return fens;
}

// These count every move tried at a ply, not just the one played on; null moves are left out.
struct PlayoutStats {
    long makes = 0;
    long captures = 0;
    long promotions = 0;
    long castles = 0;
    long en_passants = 0;
};

// Plays random legal games from the position. At every ply each legal move is
// made, checked from scratch and taken back, and the board must come back
// byte for byte; now and then a null move too. At the end the whole game is
// taken back move by move to the starting board.
void play_games(const std::string& fen, int games, int max_plies, std::mt19937& random, PlayoutStats& stats) {
    std::string why;
    for (int game = 0; game < games; ++game) {
        const Board start = board_of(fen.c_str());
        Board board = start;
        std::vector<Move> moves;
        std::vector<UndoRecord> undos;
        for (int ply = 0; ply < max_plies; ++ply) {
            MoveList list;
            gen_legal_moves(list, board);
            // Mate or stalemate ends the game early, and also keeps the modulo below from dividing
            // by zero.
            if (list.size == 0) break;
            const Board before = board;
            for (int i = 0; i < list.size; ++i) {
                const Move move = list.moves[i];
                UndoRecord undo;
                move_make(board, move, undo);
                ++stats.makes;
                stats.captures += undo.is_capture;
                stats.promotions += move_is_promotion(move);
                stats.castles += move_is_castle(move);
                stats.en_passants += move_is_en_passant(move);
                ASSERT_TRUE(board_consistent(board, &why)) << fen << " ply " << ply << ": " << why;
                ASSERT_TRUE(board_legal(board));
                move_unmake(board, move, undo);
                ASSERT_TRUE(board_equal(board, before, &why)) << fen << " ply " << ply << ": " << why;
            }
            // Each draw advances the shared generator, so adding or dropping one changes all later
            // games of a run.
            if (random() % 8 == 0) {
                NullUndo undo;
                null_make(board, undo);
                ASSERT_TRUE(board_consistent(board, &why)) << why;
                null_unmake(board, undo);
                ASSERT_TRUE(board_equal(board, before, &why)) << why;
            }
            const Move move = list.moves[random() % list.size];
            // The record must exist before the move is made, since move_make fills it in place;
            // moves and undos stay the same length.
            undos.emplace_back();
            moves.push_back(move);
            move_make(board, move, undos.back());
        }
        // Newest first, because each record fits only the board as it stood right after its own
        // move.
        while (!moves.empty()) {
            move_unmake(board, moves.back(), undos.back());
            moves.pop_back();
            undos.pop_back();
        }
        ASSERT_TRUE(board_equal(board, start, &why)) << fen << ": " << why;
    }
}

TEST(Playout, RandomGamesKeepTheBoardExact) {
    // A fixed seed with a plain modulo repeats the same games on each run, so a failure can be
    // reproduced.
    std::mt19937 random(12345);
    PlayoutStats stats;
    for (const std::string& fen : playout_fens()) play_games(fen, 1, 30, random, stats);
    // Without these checks the test could pass without ever having tried a special move.
    EXPECT_GT(stats.promotions, 0);
    EXPECT_GT(stats.castles, 0);
    EXPECT_GT(stats.en_passants, 0);
}

TEST(PlayoutLong, ThousandsOfRandomGames) {
    std::mt19937 random(2024);
    PlayoutStats stats;
    const std::vector<std::string> fens = playout_fens();
    // The generator runs on between rounds, so the same positions lead to different games.
    for (int round = 0; round < 36; ++round)
        for (const std::string& fen : fens) play_games(fen, 1, 200, random, stats);
    EXPECT_GT(stats.makes, 1000000);
    EXPECT_GT(stats.en_passants, 100);
}

}  // namespace
