/*
 * Builds seeded networks and computes their accumulators and evaluation from scratch, as plain
 * sums that faster code can be held against. A caller makes one slow accumulator per perspective
 * and passes both to the evaluation, the side to move's first. No state is kept between calls.
 */
#include "eval/nnue_support.h"

#include <algorithm>
#include <random>

// All draws come from one generator, so an added draw or a changed order gives every later weight
// another value for the same seed.
NnueNetwork nnue_random_network(int hidden, uint32_t seed, int activation, int weight_range) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> feature(-weight_range, weight_range);
    std::uniform_int_distribution<int> bias(-100, 300);
    std::uniform_int_distribution<int> output(-127, 127);
    NnueNetwork network;
    network.hidden = hidden;
    network.activation = activation;
    network.qa = 255;
    network.qb = 64;
    network.scale = 400;
    network.feature_weights.resize(static_cast<size_t>(NNUE_INPUTS) * hidden);
    for (int16_t& w : network.feature_weights) w = static_cast<int16_t>(feature(random));
    network.feature_bias.resize(hidden);
    for (int16_t& b : network.feature_bias) b = static_cast<int16_t>(bias(random));
    network.output_weights.resize(2 * static_cast<size_t>(hidden));
    for (int16_t& w : network.output_weights) w = static_cast<int16_t>(output(random));
    network.output_bias = std::uniform_int_distribution<int>(-20000, 20000)(random);
    return network;
}

std::vector<int16_t> nnue_slow_accumulator(const NnueNetwork& network, const Board& board, int perspective) {
    std::vector<int> sums(network.feature_bias.begin(), network.feature_bias.end());
    for (Square64 square = 0; square < 64; ++square) {
        const int code = board.squares[SQUARE64_TO_CELL[square]];
        if (code == 0) continue;
        const int colour = piece_is_colour(code, WHITE) ? WHITE : BLACK;
        const int type = PIECE_TYPE[code];
        const int own = colour == perspective ? 0 : 1;
        // A perspective's own men fill the first six blocks, and Black sees the ranks flipped: a
        // white man of type 0 on square 12 is feature 12 for White and 6 * 64 + 52 = 436 for
        // Black.
        const int feature = (own * 6 + type) * 64 + (perspective == WHITE ? square : square ^ 56);
        for (int j = 0; j < network.hidden; ++j)
            sums[j] += network.feature_weights[static_cast<size_t>(feature) * network.hidden + j];
    }
    return std::vector<int16_t>(sums.begin(), sums.end());
}

int nnue_slow_evaluation(const NnueNetwork& network, const std::vector<int16_t>& us,
                         const std::vector<int16_t>& them) {
    const std::vector<int16_t>* sides[2] = {&us, &them};
    int64_t sum = 0;
    for (int side = 0; side < 2; ++side) {
        for (int j = 0; j < network.hidden; ++j) {
            const int64_t v = std::clamp<int>((*sides[side])[j], 0, network.qa);
            const int64_t a = network.activation == NNUE_SCRELU ? v * v : v;
            sum += a * network.output_weights[side * network.hidden + j];
        }
    }
    // Squaring leaves one factor qa too many. It is divided out before the bias is added, because
    // the bias is on the scale qa * qb. One unit at 255 with weight 64 and no bias gives 16320
    // here and 400 at the end.
    const int64_t out = (network.activation == NNUE_SCRELU ? sum / network.qa : sum) + network.output_bias;
    return static_cast<int>(out * network.scale / (static_cast<int64_t>(network.qa) * network.qb));
}
