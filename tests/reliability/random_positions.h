// Random legal positions for the stress tests, made with the engine's own
// rules code: positions from biased random playouts (material thinned out
// into few-men endings, pawns pushed to many queens) and random placements
// of a few men, each with its FEN text and what makes it interesting.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "board/board.h"

struct RandomPosition {
    std::string fen;
    bool in_check = false;
    bool en_passant = false;    // an en-passant capture is on the board
    bool many_queens = false;   // a side has three queens or more
    bool few_men = false;       // five men or fewer
    bool no_moves = false;      // mate or stalemate
};

// FEN text of the board (half-move clock and move number included).
std::string board_fen(const Board& board);
// `count` positions from the generator seeded with `seed`.
std::vector<RandomPosition> random_positions(int count, unsigned seed);
