// Finding the first man along a ray from the occupancy word, without walking
// the empty cells in between: a walk's exit branch is a guess the processor
// keeps getting wrong, a bit scan is not.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/cells.h"

// Bit of a playing cell in Board::occupied.
inline constexpr uint64_t cell_bit(Cell x) { return uint64_t{1} << CELL_TO_SQUARE64[x]; }

// The eight line steps of the 16x16 board; a ray table row per step.
inline constexpr int RAY_STEPS[8] = {-17, -16, -15, -1, 1, 15, 16, 17};

inline constexpr int ray_index(int step) {
    int i = 0;
    while (RAY_STEPS[i] != step) ++i;
    return i;
}

// Bits of the playing cells from the cell (not included) to the board's edge
// along each step, by step index and Square64; a ninth row of no cells
// stands for a difference that is no line.
constexpr int RAY_NONE = 8;
inline constexpr std::array<std::array<uint64_t, 64>, 9> RAY_MASK = [] {
    std::array<std::array<uint64_t, 64>, 9> table{};
    for (int d = 0; d < 8; ++d)
        for (int s = 0; s < 64; ++s) {
            uint64_t mask = 0;
            for (Cell x = SQUARE64_TO_CELL[s] + RAY_STEPS[d]; cell_on_board(x); x += RAY_STEPS[d])
                mask |= uint64_t{1} << CELL_TO_SQUARE64[x];
            table[d][s] = mask;
        }
    return table;
}();

// True for the step indices of the four diagonal steps.
inline constexpr bool RAY_IS_DIAGONAL[8] = {true, false, true, false, false, true, false, true};

// The step index of a cell difference along a line (-119..119 through the
// middle of the table), RAY_NONE for any other difference.
constexpr int RAY_DELTA_OFFSET = 7 * 17;
inline constexpr std::array<uint8_t, 2 * RAY_DELTA_OFFSET + 1> RAY_OF_DELTA = [] {
    std::array<uint8_t, 2 * RAY_DELTA_OFFSET + 1> table{};
    for (uint8_t& entry : table) entry = RAY_NONE;
    for (int d = 0; d < 8; ++d)
        for (int k = 1; k <= 7; ++k) table[RAY_DELTA_OFFSET + k * RAY_STEPS[d]] = static_cast<uint8_t>(d);
    return table;
}();

// The cells strictly between two playing cells on one line; none for
// neighbours and for cells on no common line.
inline uint64_t ray_between(Cell from, Cell to) {
    const int d = RAY_OF_DELTA[RAY_DELTA_OFFSET + to - from];
    return (RAY_MASK[d][CELL_TO_SQUARE64[from]] ^ RAY_MASK[d][CELL_TO_SQUARE64[to]]) & ~cell_bit(to);
}

// A bit that ends every scan along the ray: the ray's last cell, or, for a
// ray of no cells (a man on the board's edge facing out), the man's own
// cell. A scan thus always finds a cell, with no test for an empty ray.
inline constexpr std::array<std::array<uint64_t, 64>, 8> RAY_GUARD = [] {
    std::array<std::array<uint64_t, 64>, 8> table{};
    for (int d = 0; d < 8; ++d)
        for (int s = 0; s < 64; ++s) {
            Cell last = SQUARE64_TO_CELL[s];
            while (cell_on_board(last + RAY_STEPS[d])) last += RAY_STEPS[d];
            table[d][s] = uint64_t{1} << CELL_TO_SQUARE64[last];
        }
    return table;
}();

// The Square64 of the man nearest along the ray from the playing cell, or
// of the ray's last cell when none stands on it (the man's own cell when
// the ray has no cells).
template <int STEP>
[[gnu::always_inline]] inline Square64 ray_stop_square(uint64_t occupied, Square64 from) {
    constexpr int d = ray_index(STEP);
    const uint64_t men = (RAY_MASK[d][from] & occupied) | RAY_GUARD[d][from];
    if constexpr (STEP > 0)
        return __builtin_ctzll(men);
    else
        return 63 ^ __builtin_clzll(men);
}

// The Square64 difference of a step of the 16x16 board.
inline constexpr int square_step(int step) {
    const int ranks = (step + 8) >> 4;
    return 8 * ranks + (step - 16 * ranks);
}

// Steps from the man to the stop of a scan along the ray (0 when the scan
// ended on the man itself): the cells a slider reaches there, the stop's
// cell included. Along a rank they are the squares between, along any other
// line the ranks between.
template <int STEP>
[[gnu::always_inline]] inline int ray_reach(Square64 from, Square64 stop) {
    constexpr int SHIFT = STEP == 1 || STEP == -1 ? 0 : 3;
    const int span = (stop >> SHIFT) - (from >> SHIFT);
    return STEP > 0 ? span : -span;
}

// The number of bits set. Without the popcnt instruction (a build for any
// x86-64) std::popcount is a library call; the bit-slice sum stays inline.
inline int bit_count(uint64_t bits) {
#ifdef __POPCNT__
    return std::popcount(bits);
#else
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
#endif
}
