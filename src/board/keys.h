// Zobrist keys of the position, the pawn structure and the material.
#pragma once

#include <cstdint>

#include "board/board.h"

constexpr int RANDOM_KEY_COUNT = 781;
constexpr int SIDE_KEY_INDEX = 780;

// The published Random64 values, in their published order.
extern const uint64_t random_keys[RANDOM_KEY_COUNT];
extern uint64_t castle_keys[16];

// Toggled whenever the side to move changes.
inline uint64_t side_key() { return random_keys[SIDE_KEY_INDEX]; }
inline uint64_t piece_key(int kind, Square64 square) { return random_keys[64 * kind + square]; }
inline uint64_t material_term(int kind, int n) { return random_keys[16 * kind + n]; }
inline uint64_t ep_key(Cell cell) { return random_keys[768 + (cell & 15)]; }
uint64_t castle_key(int castling);

void castle_keys_init();
uint64_t key_compute(const Board& board);
uint64_t pawn_key_compute(const Board& board);
uint64_t material_key_compute(const Board& board);
