// The benchmark: a fixed set of positions searched to a fixed depth. Its
// node count is the signature of the search, equal on every run and machine.
#pragma once

#include <cstdint>

// Depth of "velmora bench" without an argument.
constexpr int BENCH_DEPTH = 9;
// The table size every bench search uses, whatever the Hash option says.
constexpr int BENCH_HASH_MEGABYTES = 16;
// The word after the optional depth that runs the bench with "Frontier
// Pruning" on.
constexpr const char* BENCH_PRUNING_WORD = "pruning";
// The word after those that runs it with "Neural Evaluation" on, the
// embedded network evaluating.
constexpr const char* BENCH_NEURAL_WORD = "neural";

extern const char* const BENCH_POSITIONS[];
extern const int BENCH_POSITION_COUNT;
