// The transposition table: best moves and value bounds of searched positions,
// in clusters of four 16-byte entries aged by a search generation. Every
// search thread reads and writes it at once, without locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "search/values.h"

// Bound depth and markers of an entry that holds no bound or move.
constexpr int TT_PLIES_NONE = -128;
// Depth of a move planted from a principal variation only.
constexpr int TT_PLIES_PLANTED = -127;
constexpr int TT_LOWER_NONE = -SCORE_MATE;
constexpr int TT_UPPER_NONE = SCORE_MATE;
constexpr int TT_GENERATIONS = 16;
constexpr int TT_CLUSTER_SIZE = 4;

struct TransEntry {
    uint32_t verify;
    uint16_t move;
    int8_t max_plies;
    uint8_t generation;
    int8_t move_plies;
    uint8_t reserved;
    int8_t lower_plies;
    int8_t upper_plies;
    int16_t lower_value;
    int16_t upper_value;
};
static_assert(sizeof(TransEntry) == 16, "a cluster of four entries is one 64-byte line");

// An entry as stored: its two 64-bit halves, read and written one word at a
// time through relaxed atomics (plain moves on x86-64), so threads never
// race in the C++ sense. The verify field of the first word is XORed with a
// mix of the second, so an entry torn by two concurrent writes fails the
// key check and reads as a miss.
struct TransSlot {
    std::atomic<uint64_t> check;
    std::atomic<uint64_t> data;
};
static_assert(sizeof(TransSlot) == sizeof(TransEntry));

struct TransTable {
    TransSlot* entries;
    // n + 3 entries for a power of two n, so no cluster wraps around.
    int count;
    int mask;
    // Written only between searches, while no helper runs.
    int generation;
    int age_by_generation[TT_GENERATIONS];
    // Entries stamped with the current generation by a store. On a line of
    // its own: every thread counts here, and the fields above are read at
    // every node.
    alignas(64) std::atomic<int> used;
};

// What a probe reports; values are in table form.
struct TransProbe {
    Move move;
    int lower_plies;
    int upper_plies;
    int lower_value;
    int upper_value;
};

// The empty table without memory (start-up).
void tt_init(TransTable& table);
// Entry count n (a power of two) for a Hash option of the given MiB: the
// largest power of two of bytes within that size. Values outside 1..1024
// are brought into that range.
int tt_entries_for_hash(int hash_megabytes);
// Allocates the table for the Hash option and clears it. Only the first call
// takes memory; later calls leave the table as it is.
void tt_allocate(TransTable& table, int hash_megabytes);
// The same, but false, the table left without memory, when the system has
// no block that large.
bool tt_try_allocate(TransTable& table, int hash_megabytes);
// The megabytes the table's entries take (0 without memory).
int tt_megabytes(const TransTable& table);
// Gives the memory back; the table is as after tt_init.
void tt_release(TransTable& table);
// Every entry empty, generation 0, used 0.
void tt_clear(TransTable& table);
void tt_set_generation(TransTable& table, int generation);
// Called at the start of every search.
void tt_new_generation(TransTable& table);
// Finds the entry of the key; a found entry of an older generation is
// stamped with the current one.
bool tt_probe(TransTable& table, uint64_t key, TransProbe& probe);
// Stores a result at depth (plies 0..63); bounds already in table form,
// TT_LOWER_NONE / TT_UPPER_NONE meaning none, move 0 meaning none.
void tt_store(TransTable& table, uint64_t key, Move move, int depth, int lower, int upper);
// Plants a principal-variation move without any bound; never displaces a
// move written by a real store.
void tt_store_move(TransTable& table, uint64_t key, Move move);
// used x 1000 / count, for "info hashfull"; 0 before allocation.
double tt_fill_report(const TransTable& table);
int tt_used(const TransTable& table);
// The entry at an index, as a probe would decode it.
TransEntry tt_entry_at(const TransTable& table, int index);

// Mate scores are counted from the root in the search and from the node in
// the table; the missing-bound markers must not be passed through.
inline int score_to_table(int value, int height) {
    if (value > SCORE_MATE_BOUND) return value + height;
    if (value < -SCORE_MATE_BOUND) return value - height;
    return value;
}

inline int score_from_table(int value, int height) {
    if (value > SCORE_MATE_BOUND) return value - height;
    if (value < -SCORE_MATE_BOUND) return value + height;
    return value;
}
