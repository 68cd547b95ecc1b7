#include "search/frontier_rules.h"

namespace {

// ln(x) for x >= 1 by the series of atanh, exact enough for a table of
// whole plies and computed by the compiler.
constexpr double constexpr_log(double x) {
    const double y = (x - 1.0) / (x + 1.0);
    const double y2 = y * y;
    double term = y;
    double sum = 0.0;
    for (int k = 1; k < 200; k += 2) {
        sum += term / k;
        term *= y2;
    }
    return 2.0 * sum;
}

using ReductionTable = std::array<std::array<int8_t, LMR_TABLE_SIZE>, LMR_TABLE_SIZE>;

// Reductions grow with the log of the depth times the log of the move's
// place: deep nodes and late moves lose most.
constexpr ReductionTable make_reductions() {
    // Each logarithm once: the compiler's budget of steps is finite.
    std::array<double, LMR_TABLE_SIZE> log{};
    for (int i = 1; i < LMR_TABLE_SIZE; ++i) log[i] = constexpr_log(i);
    ReductionTable table{};
    for (int d = 1; d < LMR_TABLE_SIZE; ++d)
        for (int n = 1; n < LMR_TABLE_SIZE; ++n)
            table[d][n] = static_cast<int8_t>(0.75 + log[d] * log[n] / 2.25);
    return table;
}

constexpr ReductionTable REDUCTIONS = make_reductions();

}  // namespace

int frontier_reduction(int depth_plies, int moves_tried) {
    const int d = depth_plies < LMR_TABLE_SIZE ? depth_plies : LMR_TABLE_SIZE - 1;
    const int n = moves_tried < LMR_TABLE_SIZE ? moves_tried : LMR_TABLE_SIZE - 1;
    return REDUCTIONS[d][n];
}
