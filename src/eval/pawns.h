// The pawn table: pawn-structure scores and the pawn summaries later terms
// need, cached per pawn configuration.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/weights.h"

// PawnEval.flags, per colour
constexpr int PAWN_FLAG_SECOND_RANK = 1;

struct PawnEval {
    uint32_t verify;
    int16_t opening;
    int16_t endgame;
    uint8_t flags[2];
    // Bit i: file i (a = 0) holds a passed pawn of the colour.
    uint8_t passed_files[2];
    // 0, or the colour's most advanced pawn when all its pawns share one file,
    // as a cell whose rank nibble is counted from the colour's own side.
    uint8_t single_file[2];
};

// A worker's own cache of pawn records; without slots it only computes.
struct PawnTable {
    PawnEval* slots;
    int size;
    int mask;
};

inline constexpr PawnTable PAWN_NO_TABLE{nullptr, 0, 0};
// Rank scale of candidate and passed pawns, indexed by the own-side rank
// nibble (rank 1 = 4 .. rank 8 = 11).
inline constexpr int passer_weight[16] = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};
// Gives the table its 16384 zeroed slots.
void pawn_table_allocate(PawnTable& table);
// The same, or false (the table without memory) when the system has none.
bool pawn_table_try_allocate(PawnTable& table);
// Gives the slots back; the table only computes afterwards.
void pawn_table_release(PawnTable& table);
// Zeroes every slot, if the table has memory.
void pawn_table_clear(PawnTable& table);
// The record of the board's pawn structure with the weights (one of the
// kinds of eval/weights.h), computed and stored on a miss.
template <typename Weights>
PawnEval pawn_probe(const Board& board, const PawnTable& table, Weights weights);
// The same with the default weights.
PawnEval pawn_probe(const Board& board, const PawnTable& table);
// Every field but verify, from the pawn lists and rank masks.
template <typename Weights>
PawnEval pawn_compute(const Board& board, Weights weights);
PawnEval pawn_compute(const Board& board);
