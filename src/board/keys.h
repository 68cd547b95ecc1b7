// Zobrist keys of the position, the pawn structure and the material.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/random_keys.h"

constexpr int SIDE_KEY_INDEX = 780;

// Toggled whenever the side to move changes.
inline uint64_t side_key() { return random_keys[SIDE_KEY_INDEX]; }
inline uint64_t piece_key(int kind, Square64 square) { return random_keys[64 * kind + square]; }
inline uint64_t material_term(int kind, int n) { return random_keys[16 * kind + n]; }
inline uint64_t ep_key(Cell cell) { return random_keys[768 + (cell & 15)]; }

// The key of a set of castling rights (CASTLE_* bits): one random entry per right.
constexpr uint64_t castle_key(int castling) {
    uint64_t key = 0;
    for (int bit = 0; bit < 4; ++bit)
        if (castling & (1 << bit)) key ^= random_keys[768 + bit];
    return key;
}

// castle_key of every set of rights, so make/unmake pays one load.
inline constexpr std::array<uint64_t, 16> castle_keys = [] {
    std::array<uint64_t, 16> keys{};
    for (int i = 0; i < 16; ++i) keys[i] = castle_key(i);
    return keys;
}();

uint64_t key_compute(const Board& board);
uint64_t pawn_key_compute(const Board& board);
uint64_t material_key_compute(const Board& board);
