// The position record and its invariants.
#pragma once

#include <cstdint>

#include "board/cells.h"

constexpr int KEY_HISTORY_SIZE = 4096;
// The repetition scan looks back at most 100 plies, so a board keeps at most
// this many earlier keys from a long clock or move list ...
constexpr int HISTORY_KEEP = 1024;
// ... and a move list slides its history down past this size, which leaves
// room above for the deepest search path.
constexpr int HISTORY_TRIM_AT = 3072;

// The castling rights, one bit each in Board::castling.
constexpr int CASTLE_WHITE_SHORT = 1;
constexpr int CASTLE_WHITE_LONG = 2;
constexpr int CASTLE_BLACK_SHORT = 4;
constexpr int CASTLE_BLACK_LONG = 8;
constexpr int CASTLE_ALL = 15;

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

// Keeps only the newest HISTORY_KEEP keys once history_size passes
// HISTORY_TRIM_AT.
void board_history_trim(Board& board);

// Builds the board's tables that are not constant expressions (the castling
// keys); once at start-up, before any position is set up.
void board_tables_init();

// Every cell EDGE, the 64 playing cells empty, no side, rights, ep or clock.
void board_wipe(Board& board);
