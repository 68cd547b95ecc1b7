// The position record and its invariants.
#pragma once

#include <cstdint>

#include "board/cells.h"

constexpr int KEY_HISTORY_SIZE = 4096;

struct Board {
    int squares[256];
    int list_index[256];
    int piece_list[2][32];
    int piece_count[2];
    int pawn_list[2][16];
    int pawn_count[2];
    int total_count;
    int kind_count[16];
    int pawn_files[2][16];
    int side_to_move;
    int castling;
    int ep_square;
    int reversible_plies;
    int history_size;
    int pst_opening;
    int pst_endgame;
    uint64_t key;
    uint64_t pawn_key;
    uint64_t material_key;
    uint64_t key_history[KEY_HISTORY_SIZE];
};

// The position of the last "position" command; the search works on a copy.
extern Board global_board;

// Every cell EDGE, the 64 playing cells empty, no side, rights, ep or clock.
void board_wipe(Board& board);
