// Cells, squares, piece codes and the constant tables built over them, all
// computed at compile time.
#pragma once

#include <array>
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

inline constexpr int SQUARE64_TO_CELL[64] = {
    0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
    0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
    0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
    0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B,
    0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB,
    0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB,
};
// The piece code of each kind index: white pawn, black pawn, white knight, ...
inline constexpr int PIECE_CODE_OF_KIND[12] = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130};
inline constexpr int PAWN_CODE[2] = {WHITE_PAWN, BLACK_PAWN};
inline constexpr char PIECE_LETTERS[13] = "PpNnBbRrQqKk";
// XOR on a rank row to see it from the colour's own side.
inline constexpr int RANK_FLIP[2] = {0, 15};

inline constexpr int knight_directions[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
inline constexpr int bishop_directions[5] = {-17, -15, 15, 17, 0};
inline constexpr int rook_directions[5] = {-16, -1, 1, 16, 0};
inline constexpr int queen_directions[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
inline constexpr int king_directions[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
inline constexpr int NO_DIRECTIONS[1] = {0};

// The Square64 of each playing cell, -1 elsewhere.
inline constexpr std::array<int, 256> CELL_TO_SQUARE64 = [] {
    std::array<int, 256> table{};
    for (int& entry : table) entry = -1;
    for (int s = 0; s < 64; ++s) table[SQUARE64_TO_CELL[s]] = s;
    return table;
}();
// 1 on the playing cells of ranks 1 and 8, where a pawn promotes.
inline constexpr std::array<uint8_t, 256> PROMOTION_RANK = [] {
    std::array<uint8_t, 256> table{};
    for (int x = 0; x < 256; ++x) table[x] = cell_on_board(x) && (cell_rank(x) == 4 || cell_rank(x) == 11) ? 1 : 0;
    return table;
}();
// Kind index (0..11) of each piece code, -1 for every other code.
inline constexpr std::array<int, 256> KIND_INDEX = [] {
    std::array<int, 256> table{};
    for (int& entry : table) entry = -1;
    for (int kind = 0; kind < 12; ++kind) table[PIECE_CODE_OF_KIND[kind]] = kind;
    return table;
}();
// PieceType of each piece code, -1 for every other code.
inline constexpr std::array<int, 256> PIECE_TYPE = [] {
    std::array<int, 256> table{};
    for (int& entry : table) entry = -1;
    for (int kind = 0; kind < 12; ++kind) table[PIECE_CODE_OF_KIND[kind]] = kind / 2;
    return table;
}();
// Move-direction list of each piece code, 0-terminated; points at an empty
// list for pawns, empty cells, EDGE and other codes.
inline constexpr std::array<const int*, 256> PIECE_DELTAS = [] {
    std::array<const int*, 256> table{};
    for (const int*& entry : table) entry = NO_DIRECTIONS;
    const int* const DIRECTIONS_OF_TYPE[6] = {
        NO_DIRECTIONS, knight_directions, bishop_directions, rook_directions, queen_directions, king_directions,
    };
    for (int kind = 0; kind < 12; ++kind) table[PIECE_CODE_OF_KIND[kind]] = DIRECTIONS_OF_TYPE[kind / 2];
    return table;
}();
// Centipawn value of each piece code (the king 10000); 0 for an empty cell
// and EDGE, -1 for every other code.
inline constexpr std::array<int, 256> PIECE_VALUE = [] {
    const int VALUE_OF_TYPE[6] = {100, 325, 325, 500, 1000, 10000};
    std::array<int, 256> table{};
    for (int& entry : table) entry = -1;
    table[0] = 0;
    table[EDGE] = 0;
    for (int kind = 0; kind < 12; ++kind) table[PIECE_CODE_OF_KIND[kind]] = VALUE_OF_TYPE[kind / 2];
    return table;
}();

// Rank-bit tables indexed by rank row 0..15 (0 outside 4..11); bit k stands
// for rank row k + 4.
struct RankBitTables {
    std::array<int, 16> bit{}, below{}, up_to{}, above{}, from{}, ahead_1{}, ahead_2{}, ahead_3{};
};
inline constexpr RankBitTables RANK_BIT_TABLES = [] {
    RankBitTables t;
    for (int r = 4; r <= 11; ++r) {
        const int k = r - 4;
        t.bit[r] = 1 << k;
        t.below[r] = (1 << k) - 1;
        t.up_to[r] = (2 << k) - 1;
        t.above[r] = 255 & ~t.up_to[r];
        t.from[r] = 255 & ~t.below[r];
        t.ahead_1[r] = (2 << k) & 255;
        t.ahead_2[r] = (6 << k) & 255;
        t.ahead_3[r] = (14 << k) & 255;
    }
    return t;
}();
inline constexpr const std::array<int, 16>& RANK_BIT = RANK_BIT_TABLES.bit;
inline constexpr const std::array<int, 16>& RANKS_BELOW = RANK_BIT_TABLES.below;
inline constexpr const std::array<int, 16>& RANKS_UP_TO = RANK_BIT_TABLES.up_to;
inline constexpr const std::array<int, 16>& RANKS_ABOVE = RANK_BIT_TABLES.above;
inline constexpr const std::array<int, 16>& RANKS_FROM = RANK_BIT_TABLES.from;
inline constexpr const std::array<int, 16>& RANK_AHEAD_1 = RANK_BIT_TABLES.ahead_1;
inline constexpr const std::array<int, 16>& RANK_AHEAD_2 = RANK_BIT_TABLES.ahead_2;
inline constexpr const std::array<int, 16>& RANK_AHEAD_3 = RANK_BIT_TABLES.ahead_3;

// Tables indexed by an 8-bit rank mask: the rank rows of its lowest and
// highest bit (11 and 4 for an empty mask), its bit count, and the mask seen
// from the other side.
struct RankMaskTables {
    std::array<int, 256> first{}, last{}, count{}, reversed{};
};
inline constexpr RankMaskTables RANK_MASK_TABLES = [] {
    RankMaskTables t;
    for (int m = 0; m < 256; ++m) {
        int lowest = 11, highest = 4, count = 0, reversed = 0;
        for (int k = 0; k < 8; ++k) {
            if ((m & (1 << k)) == 0) continue;
            if (k + 4 < lowest) lowest = k + 4;
            highest = k + 4;
            ++count;
            reversed |= 1 << (7 - k);
        }
        t.first[m] = lowest;
        t.last[m] = highest;
        t.count[m] = count;
        t.reversed[m] = reversed;
    }
    return t;
}();
inline constexpr const std::array<int, 256>& MASK_FIRST = RANK_MASK_TABLES.first;
inline constexpr const std::array<int, 256>& MASK_LAST = RANK_MASK_TABLES.last;
inline constexpr const std::array<int, 256>& MASK_COUNT = RANK_MASK_TABLES.count;
inline constexpr const std::array<int, 256>& MASK_REVERSED = RANK_MASK_TABLES.reversed;
