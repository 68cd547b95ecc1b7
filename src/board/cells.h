// Cells, squares, piece codes and the constant tables built over them.
#pragma once

#include <cstdint>

// A Cell indexes the 16x16 board array; the playing area is files 4..11 and
// rank rows 4..11, so a1 = 0x44 and h8 = 0xBB.
using Cell = int;
// A Square64 is 0..63, a1 = 0 .. h8 = 63, used inside moves and 64-entry tables.
using Square64 = int;

constexpr int EDGE = 16;

enum PieceCode : int {
    WHITE_BIT = 1, BLACK_BIT = 2, WHITE_PAWN_BIT = 4, BLACK_PAWN_BIT = 8,
    KNIGHT_BIT = 16, DIAGONAL_BIT = 32, STRAIGHT_BIT = 64, KING_BIT = 128,
    WHITE_PAWN = 5, BLACK_PAWN = 10,
    WHITE_KNIGHT = 17, BLACK_KNIGHT = 18,
    WHITE_BISHOP = 33, BLACK_BISHOP = 34,
    WHITE_ROOK = 65, BLACK_ROOK = 66,
    WHITE_QUEEN = 97, BLACK_QUEEN = 98,
    WHITE_KING = 129, BLACK_KING = 130,
};

enum PieceType : int { PAWN_TYPE = 0, KNIGHT_TYPE, BISHOP_TYPE, ROOK_TYPE, QUEEN_TYPE, KING_TYPE };

constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Named cells used throughout the rules.
enum : int {
    A1 = 0x44, B1, C1, D1, E1, F1, G1, H1,
    A2 = 0x54, B2, C2, D2, E2, F2, G2, H2,
    A7 = 0xA4, B7, C7, D7, E7, F7, G7, H7,
    A8 = 0xB4, B8, C8, D8, E8, F8, G8, H8,
};

inline constexpr bool cell_on_board(int x) { return ((x - 0x44) & ~0x77) == 0; }
inline constexpr int cell_file(Cell x) { return x & 15; }
inline constexpr int cell_rank(Cell x) { return x >> 4; }
// The rank 1..8 of a playing cell.
inline constexpr int rank_of(Cell x) { return cell_rank(x) - 3; }
inline constexpr bool piece_is_colour(int code, int colour) { return (code & (colour + 1)) != 0; }
inline constexpr bool piece_is_pawn(int code) { return (code & 12) != 0; }
inline constexpr int pawn_code_of(int colour) { return (4 << colour) | (colour + 1); }
inline constexpr int pawn_step(int colour) { return colour == WHITE ? 16 : -16; }

// Rank rows of each colour's pawns on their own ranks 2, 4 and 7: the
// double-step start, where a double step lands, and the last before promotion.
constexpr int PAWN_START_ROW[2] = {5, 10};
constexpr int PAWN_FOURTH_ROW[2] = {7, 8};
constexpr int PAWN_SEVENTH_ROW[2] = {10, 5};

extern const int SQUARE64_TO_CELL[64];
extern int CELL_TO_SQUARE64[256];
extern uint8_t PROMOTION_RANK[256];
extern const int PIECE_CODE_OF_KIND[12];
extern const int PAWN_CODE[2];
extern const char PIECE_LETTERS[13];
extern int KIND_INDEX[256];
extern int PIECE_TYPE[256];
// Move-direction list of each piece code, 0-terminated; points at an empty
// list for pawns, empty cells, EDGE and other codes.
extern const int* PIECE_DELTAS[256];
extern int PIECE_VALUE[256];
extern const int RANK_FLIP[2];

extern const int knight_directions[9];
extern const int bishop_directions[5];
extern const int rook_directions[5];
extern const int queen_directions[9];
extern const int king_directions[9];

// Rank-bit tables indexed by rank row 0..15 (0 outside 4..11).
extern int RANK_BIT[16];
extern int RANKS_BELOW[16];
extern int RANKS_UP_TO[16];
extern int RANKS_ABOVE[16];
extern int RANKS_FROM[16];
extern int RANK_AHEAD_1[16];
extern int RANK_AHEAD_2[16];
extern int RANK_AHEAD_3[16];
// Tables indexed by an 8-bit rank mask.
extern int MASK_FIRST[256];
extern int MASK_LAST[256];
extern int MASK_COUNT[256];
extern int MASK_REVERSED[256];

void cell_tables_init();
void piece_tables_init();
void rank_bit_tables_init();
void piece_value_init();
