/*
 * Holds the constant lists for the 16x16 board and the piece codes, and fills the lookup tables
 * built over them. Four init functions do the filling; until one has run, its tables hold only
 * zeros, or null pointers in PIECE_DELTAS. None of the four reads what another writes, so they may
 * run in any order, but each must finish before its tables are used.
 */
#include "board/cells.h"

const int SQUARE64_TO_CELL[64] = {
    0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
    0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
    0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
    0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B,
    0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB,
    0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB,
};
int CELL_TO_SQUARE64[256];
uint8_t PROMOTION_RANK[256];
// White and black alternate, so kind / 2 gives the type and kind & 1 the colour: code 17 is kind
// 2, so type 1 and white.
const int PIECE_CODE_OF_KIND[12] = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130};
const int PAWN_CODE[2] = {WHITE_PAWN, BLACK_PAWN};
const char PIECE_LETTERS[13] = "PpNnBbRrQqKk";
int KIND_INDEX[256];
int PIECE_TYPE[256];
const int* PIECE_DELTAS[256];
int PIECE_VALUE[256];
const int RANK_FLIP[2] = {0, 15};

// One rank is 16 and one file is 1, so 33 is two ranks up and one file on; the closing 0 ends a
// scan.
const int knight_directions[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const int bishop_directions[5] = {-17, -15, 15, 17, 0};
const int rook_directions[5] = {-16, -1, 1, 16, 0};
const int queen_directions[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int king_directions[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

int RANK_BIT[16];
int RANKS_BELOW[16];
int RANKS_UP_TO[16];
int RANKS_ABOVE[16];
int RANKS_FROM[16];
int RANK_AHEAD_1[16];
int RANK_AHEAD_2[16];
int RANK_AHEAD_3[16];
int MASK_FIRST[256];
int MASK_LAST[256];
int MASK_COUNT[256];
int MASK_REVERSED[256];

namespace {
const int NO_DIRECTIONS[1] = {0};
}

void cell_tables_init() {
    for (int x = 0; x < 256; ++x) {
        CELL_TO_SQUARE64[x] = -1;
        const int rank = cell_rank(x);
        // Margin cells such as 0x40 share rank row 4, so the row test alone would mark them too.
        PROMOTION_RANK[x] = cell_on_board(x) && (rank == 4 || rank == 11) ? 1 : 0;
    }
    for (int s = 0; s < 64; ++s) CELL_TO_SQUARE64[SQUARE64_TO_CELL[s]] = s;
}

void piece_tables_init() {
    for (int code = 0; code < 256; ++code) {
        KIND_INDEX[code] = -1;
        PIECE_TYPE[code] = -1;
        PIECE_DELTAS[code] = NO_DIRECTIONS;
    }
    static const int* const DIRECTIONS_OF_TYPE[6] = {
        NO_DIRECTIONS, knight_directions, bishop_directions,
        rook_directions, queen_directions, king_directions,
    };
    for (int kind = 0; kind < 12; ++kind) {
        const int code = PIECE_CODE_OF_KIND[kind];
        KIND_INDEX[code] = kind;
        PIECE_TYPE[code] = kind / 2;
        PIECE_DELTAS[code] = DIRECTIONS_OF_TYPE[kind / 2];
    }
}

void rank_bit_tables_init() {
    for (int r = 0; r < 16; ++r) {
        RANK_BIT[r] = RANKS_BELOW[r] = RANKS_UP_TO[r] = RANKS_ABOVE[r] = RANKS_FROM[r] = 0;
        RANK_AHEAD_1[r] = RANK_AHEAD_2[r] = RANK_AHEAD_3[r] = 0;
        if (r < 4 || r > 11) continue;
        const int k = r - 4;
        RANK_BIT[r] = 1 << k;
        RANKS_BELOW[r] = (1 << k) - 1;
        RANKS_UP_TO[r] = (2 << k) - 1;
        RANKS_ABOVE[r] = 255 & ~RANKS_UP_TO[r];
        RANKS_FROM[r] = 255 & ~RANKS_BELOW[r];
        // The & 255 cuts off rows past the last: for r = 10, k is 6 and 6 << 6 = 384 leaves 128,
        // row 11 alone.
        RANK_AHEAD_1[r] = (2 << k) & 255;
        RANK_AHEAD_2[r] = (6 << k) & 255;
        RANK_AHEAD_3[r] = (14 << k) & 255;
    }
    for (int m = 0; m < 256; ++m) {
        // For m = 0x0A, bits 1 and 3, the loop ends with lowest 5, highest 7, count 2 and reversed
        // 0x50.
        int lowest = 11, highest = 4, count = 0, reversed = 0;
        for (int k = 0; k < 8; ++k) {
            if ((m & (1 << k)) == 0) continue;
            if (k + 4 < lowest) lowest = k + 4;
            highest = k + 4;
            ++count;
            reversed |= 1 << (7 - k);
        }
        MASK_FIRST[m] = lowest;
        MASK_LAST[m] = highest;
        MASK_COUNT[m] = count;
        MASK_REVERSED[m] = reversed;
    }
}

void piece_value_init() {
    static const int VALUE_OF_TYPE[6] = {100, 325, 325, 500, 1000, 10000};
    for (int code = 0; code < 256; ++code) PIECE_VALUE[code] = -1;
    PIECE_VALUE[0] = 0;
    // EDGE carries no colour bit, so it clashes with no piece code.
    PIECE_VALUE[EDGE] = 0;
    for (int kind = 0; kind < 12; ++kind) PIECE_VALUE[PIECE_CODE_OF_KIND[kind]] = VALUE_OF_TYPE[kind / 2];
}
