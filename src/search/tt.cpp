#include "search/tt.h"

#include <cstddef>
#include <cstdlib>

#include "shell/shell.h"

namespace {

constexpr TransEntry EMPTY_ENTRY = {
    0, MOVE_NONE, TT_PLIES_NONE, 0, TT_PLIES_NONE, 0,
    TT_PLIES_NONE, TT_PLIES_NONE, TT_LOWER_NONE, TT_UPPER_NONE,
};

inline TransEntry* cluster_of(TransTable& table, uint64_t key) {
    return table.entries + (static_cast<uint32_t>(key) & static_cast<uint32_t>(table.mask));
}

inline uint32_t verify_of(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// Older generations yield first; within an age the shallowest entry yields,
// and on equal priority the earlier entry of the cluster.
TransEntry* entry_to_replace(const TransTable& table, TransEntry* cluster) {
    TransEntry* chosen = cluster;
    int chosen_priority = table.age_by_generation[cluster->generation] * 256 - cluster->max_plies;
    for (int i = 1; i < TT_CLUSTER_SIZE; ++i) {
        TransEntry* entry = cluster + i;
        const int priority = table.age_by_generation[entry->generation] * 256 - entry->max_plies;
        if (priority > chosen_priority) {
            chosen = entry;
            chosen_priority = priority;
        }
    }
    return chosen;
}

inline void stamp_for_store(TransTable& table, TransEntry* entry) {
    if (entry->generation != table.generation) {
        ++table.used;
        entry->generation = static_cast<uint8_t>(table.generation);
    }
}

} // namespace

void tt_init(TransTable& table) {
    table.entries = nullptr;
    table.count = 0;
    table.mask = 0;
    tt_set_generation(table, 0);
    tt_clear(table);
}

int tt_entries_for_hash(int hash_megabytes) {
    // Beyond 2047 MiB the byte count no longer fits 32 bits, and below 1 no
    // cluster would be left; the option's own range is 1..1024.
    if (hash_megabytes < 1) hash_megabytes = 1;
    if (hash_megabytes > 1024) hash_megabytes = 1024;
    const uint32_t limit = static_cast<uint32_t>(hash_megabytes) << 20;
    uint32_t bytes = 1;
    while (bytes != 0 && bytes <= limit) bytes <<= 1;
    return static_cast<int>(bytes / 32);
}

void tt_allocate(TransTable& table, int hash_megabytes) {
    // A table is sized once; later Hash values have no effect.
    if (table.entries != nullptr) return;
    const int n = tt_entries_for_hash(hash_megabytes);
    table.entries = static_cast<TransEntry*>(
        allocate_or_die(static_cast<size_t>(n + TT_CLUSTER_SIZE - 1) * sizeof(TransEntry)));
    table.count = n + TT_CLUSTER_SIZE - 1;
    table.mask = n - 1;
    tt_clear(table);
}

void tt_release(TransTable& table) {
    std::free(table.entries);
    tt_init(table);
}

void tt_clear(TransTable& table) {
    for (int i = 0; i < table.count; ++i) table.entries[i] = EMPTY_ENTRY;
    tt_set_generation(table, 0);
}

void tt_set_generation(TransTable& table, int generation) {
    table.generation = generation;
    for (int k = 0; k < TT_GENERATIONS; ++k)
        table.age_by_generation[k] = (generation - k + TT_GENERATIONS) % TT_GENERATIONS;
    table.used = 0;
}

void tt_new_generation(TransTable& table) { tt_set_generation(table, (table.generation + 1) % TT_GENERATIONS); }

bool tt_probe(TransTable& table, uint64_t key, TransProbe& probe) {
    if (table.entries == nullptr) return false;
    TransEntry* cluster = cluster_of(table, key);
    const uint32_t verify = verify_of(key);
    for (int i = 0; i < TT_CLUSTER_SIZE; ++i) {
        TransEntry* entry = cluster + i;
        if (entry->verify != verify) continue;
        // A found entry stays current without counting as newly used.
        entry->generation = static_cast<uint8_t>(table.generation);
        probe.move = entry->move;
        probe.lower_plies = entry->lower_plies;
        probe.upper_plies = entry->upper_plies;
        probe.lower_value = entry->lower_value;
        probe.upper_value = entry->upper_value;
        return true;
    }
    return false;
}

void tt_store(TransTable& table, uint64_t key, Move move, int depth, int lower, int upper) {
    if (table.entries == nullptr) return;
    TransEntry* cluster = cluster_of(table, key);
    const uint32_t verify = verify_of(key);
    const auto plies = static_cast<int8_t>(depth);
    for (int i = 0; i < TT_CLUSTER_SIZE; ++i) {
        TransEntry* entry = cluster + i;
        if (entry->verify != verify) continue;
        stamp_for_store(table, entry);
        if (depth > entry->max_plies) entry->max_plies = plies;
        if (move != MOVE_NONE && depth >= entry->move_plies) {
            entry->move_plies = plies;
            entry->move = move;
        }
        if (lower > TT_LOWER_NONE && depth >= entry->lower_plies) {
            entry->lower_plies = plies;
            entry->lower_value = static_cast<int16_t>(lower);
        }
        if (upper < TT_UPPER_NONE && depth >= entry->upper_plies) {
            entry->upper_plies = plies;
            entry->upper_value = static_cast<int16_t>(upper);
        }
        return;
    }

    TransEntry* entry = entry_to_replace(table, cluster);
    stamp_for_store(table, entry);
    entry->verify = verify;
    entry->max_plies = plies;
    entry->move = move;
    entry->move_plies = move != MOVE_NONE ? plies : TT_PLIES_NONE;
    entry->lower_plies = lower > TT_LOWER_NONE ? plies : TT_PLIES_NONE;
    entry->upper_plies = upper < TT_UPPER_NONE ? plies : TT_PLIES_NONE;
    entry->lower_value = static_cast<int16_t>(lower);
    entry->upper_value = static_cast<int16_t>(upper);
}

void tt_store_move(TransTable& table, uint64_t key, Move move) {
    if (table.entries == nullptr) return;
    TransEntry* cluster = cluster_of(table, key);
    const uint32_t verify = verify_of(key);
    for (int i = 0; i < TT_CLUSTER_SIZE; ++i) {
        TransEntry* entry = cluster + i;
        if (entry->verify != verify) continue;
        stamp_for_store(table, entry);
        if (entry->max_plies < TT_PLIES_PLANTED) entry->max_plies = TT_PLIES_PLANTED;
        // A move written by a real store is never displaced by a planted one.
        if (entry->move_plies <= TT_PLIES_PLANTED) {
            entry->move_plies = TT_PLIES_PLANTED;
            entry->move = move;
        }
        return;
    }

    TransEntry* entry = entry_to_replace(table, cluster);
    stamp_for_store(table, entry);
    entry->verify = verify;
    entry->max_plies = TT_PLIES_PLANTED;
    entry->move = move;
    entry->move_plies = TT_PLIES_PLANTED;
    entry->lower_plies = TT_PLIES_NONE;
    entry->upper_plies = TT_PLIES_NONE;
    entry->lower_value = TT_LOWER_NONE;
    entry->upper_value = TT_UPPER_NONE;
}

double tt_fill_report(const TransTable& table) {
    if (table.count == 0) return 0.0;
    return table.used * 1000.0 / table.count;
}
