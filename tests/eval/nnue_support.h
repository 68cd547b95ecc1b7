// Networks for the neural evaluation's tests: seeded random ones of any
// shape, and the accumulators computed the slow way, from the cells.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "eval/nnue.h"

// A network of `hidden` units with seeded random weights: feature weights
// in -weight_range..weight_range, biases so that many units sit inside the
// clipping range, output weights in -127..127.
NnueNetwork nnue_random_network(int hidden, uint32_t seed, int activation = NNUE_SCRELU, int weight_range = 40);
// Both accumulators straight from the format's sums, walking the cells.
std::vector<int16_t> nnue_slow_accumulator(const NnueNetwork& network, const Board& board, int perspective);
// The evaluation from the side to move's and the other side's slow
// accumulators and a 64-bit sum of the output.
int nnue_slow_evaluation(const NnueNetwork& network, const std::vector<int16_t>& us,
                         const std::vector<int16_t>& them);
