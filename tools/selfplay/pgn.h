// Standard algebraic move text and the PGN record of a game.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

// The move in standard algebraic notation, with "+" or "#"; the board is the
// position before the (legal) move and is left as it was.
std::string move_san(Board& board, Move move);

struct PgnGame {
    std::string event, white, black, result, termination, time_control, fen;
    int round = 0;
    bool start_position = true;  // no FEN and SetUp tags
    int first_move_number = 1;
    bool black_moves_first = false;
    std::vector<std::string> san;
};

// The whole game with its tag pairs, movetext wrapped at 80 columns.
std::string pgn_text(const PgnGame& game);
