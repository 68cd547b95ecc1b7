#include "search/tt.h"

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

namespace {

constexpr TransEntry EMPTY_ENTRY = {
    0, MOVE_NONE, TT_PLIES_NONE, 0, TT_PLIES_NONE, 0,
    TT_PLIES_NONE, TT_PLIES_NONE, TT_LOWER_NONE, TT_UPPER_NONE,
};

static_assert(std::endian::native == std::endian::little, "an entry's fields are packed into its words in memory order");

constexpr auto RELAXED = std::memory_order_relaxed;
// The generation is the top byte of the first word, outside the verify field.
constexpr int GENERATION_SHIFT = 56;

inline TransSlot* cluster_of(TransTable& table, uint64_t key) {
    return table.entries + (static_cast<uint32_t>(key) & static_cast<uint32_t>(table.mask));
}

inline uint32_t verify_of(uint64_t key) { return static_cast<uint32_t>(key >> 32); }

// Any change to the second word changes the verify field it guards: the
// multiply spreads every bit of the word over the high half.
inline uint64_t data_mix(uint64_t data) { return (data * 0x9E3779B97F4A7C15ULL) >> 32; }

inline TransEntry slot_read(const TransSlot& slot) {
    uint64_t words[2] = {slot.check.load(RELAXED), slot.data.load(RELAXED)};
    words[0] ^= data_mix(words[1]);
    TransEntry entry;
    std::memcpy(&entry, words, sizeof entry);
    return entry;
}

inline void slot_write(TransSlot& slot, const TransEntry& entry) {
    uint64_t words[2];
    std::memcpy(words, &entry, sizeof words);
    slot.check.store(words[0] ^ data_mix(words[1]), RELAXED);
    slot.data.store(words[1], RELAXED);
}

// Older generations yield first; within an age the shallowest entry yields,
// and on equal priority the earlier entry of the cluster.
int entry_to_replace(const TransTable& table, const TransEntry* cluster) {
    int chosen = 0;
    int chosen_priority = table.age_by_generation[cluster[0].generation] * 256 - cluster[0].max_plies;
    for (int i = 1; i < TT_CLUSTER_SIZE; ++i) {
        const int priority = table.age_by_generation[cluster[i].generation] * 256 - cluster[i].max_plies;
        if (priority > chosen_priority) {
            chosen = i;
            chosen_priority = priority;
        }
    }
    return chosen;
}

inline void stamp_for_store(TransTable& table, TransEntry& entry) {
    if (entry.generation != table.generation) {
        table.used.fetch_add(1, RELAXED);
        entry.generation = static_cast<uint8_t>(table.generation);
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
    // A table is sized once; later Hash values have no effect. The message
    // is allocate_or_die's.
    if (!tt_try_allocate(table, hash_megabytes)) exit_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
}

bool tt_try_allocate(TransTable& table, int hash_megabytes) {
    if (table.entries != nullptr) return true;
    const int n = tt_entries_for_hash(hash_megabytes);
    table.entries = static_cast<TransSlot*>(
        allocate_or_null(static_cast<size_t>(n + TT_CLUSTER_SIZE - 1) * sizeof(TransSlot)));
    if (table.entries == nullptr) return false;
    table.count = n + TT_CLUSTER_SIZE - 1;
    table.mask = n - 1;
    tt_clear(table);
    return true;
}

int tt_megabytes(const TransTable& table) {
    if (table.entries == nullptr) return 0;
    return static_cast<int>((static_cast<int64_t>(table.mask) + 1) * static_cast<int64_t>(sizeof(TransSlot)) >> 20);
}

void tt_release(TransTable& table) {
    std::free(table.entries);
    tt_init(table);
}

void tt_clear(TransTable& table) {
    for (int i = 0; i < table.count; ++i) slot_write(table.entries[i], EMPTY_ENTRY);
    tt_set_generation(table, 0);
}

void tt_set_generation(TransTable& table, int generation) {
    table.generation = generation;
    for (int k = 0; k < TT_GENERATIONS; ++k)
        table.age_by_generation[k] = (generation - k + TT_GENERATIONS) % TT_GENERATIONS;
    table.used.store(0, RELAXED);
}

void tt_new_generation(TransTable& table) { tt_set_generation(table, (table.generation + 1) % TT_GENERATIONS); }

bool tt_probe(TransTable& table, uint64_t key, TransProbe& probe) {
    if (table.entries == nullptr) return false;
    TransSlot* cluster = cluster_of(table, key);
    const uint32_t verify = verify_of(key);
    for (int i = 0; i < TT_CLUSTER_SIZE; ++i) {
        TransSlot& slot = cluster[i];
        const TransEntry entry = slot_read(slot);
        if (entry.verify != verify) continue;
        // A found entry stays current without counting as newly used. Only
        // the top byte changes, so the verify field stays consistent.
        if (entry.generation != table.generation) {
            const uint64_t check = slot.check.load(RELAXED) & ~(uint64_t{0xFF} << GENERATION_SHIFT);
            slot.check.store(check | static_cast<uint64_t>(table.generation) << GENERATION_SHIFT, RELAXED);
        }
        probe.move = entry.move;
        probe.lower_plies = entry.lower_plies;
        probe.upper_plies = entry.upper_plies;
        probe.lower_value = entry.lower_value;
        probe.upper_value = entry.upper_value;
        return true;
    }
    return false;
}

// The cluster decoded; found is the index of the key's entry or -1.
static int read_cluster(TransSlot* cluster, uint32_t verify, TransEntry* entries) {
    int found = -1;
    for (int i = 0; i < TT_CLUSTER_SIZE; ++i) {
        entries[i] = slot_read(cluster[i]);
        if (found < 0 && entries[i].verify == verify) found = i;
    }
    return found;
}

namespace {

// The store both writers share: the key's entry is brought up to date by
// `update` when the cluster holds it; otherwise the entry chosen for
// replacement is taken for the key and filled by `fill`.
template <typename Update, typename Fill>
void store_in_cluster(TransTable& table, uint64_t key, Update update, Fill fill) {
    if (table.entries == nullptr) return;
    TransSlot* cluster = cluster_of(table, key);
    const uint32_t verify = verify_of(key);
    TransEntry entries[TT_CLUSTER_SIZE];
    const int found = read_cluster(cluster, verify, entries);
    const int at = found >= 0 ? found : entry_to_replace(table, entries);
    TransEntry& entry = entries[at];
    stamp_for_store(table, entry);
    if (found >= 0) {
        update(entry);
    } else {
        entry.verify = verify;
        fill(entry);
    }
    slot_write(cluster[at], entry);
}

}  // namespace

void tt_store(TransTable& table, uint64_t key, Move move, int depth, int lower, int upper) {
    const auto plies = static_cast<int8_t>(depth);
    const auto update = [&](TransEntry& entry) {
        if (depth > entry.max_plies) entry.max_plies = plies;
        if (move != MOVE_NONE && depth >= entry.move_plies) {
            entry.move_plies = plies;
            entry.move = move;
        }
        if (lower > TT_LOWER_NONE && depth >= entry.lower_plies) {
            entry.lower_plies = plies;
            entry.lower_value = static_cast<int16_t>(lower);
        }
        if (upper < TT_UPPER_NONE && depth >= entry.upper_plies) {
            entry.upper_plies = plies;
            entry.upper_value = static_cast<int16_t>(upper);
        }
    };
    const auto fill = [&](TransEntry& entry) {
        entry.max_plies = plies;
        entry.move = move;
        entry.move_plies = move != MOVE_NONE ? plies : TT_PLIES_NONE;
        entry.lower_plies = lower > TT_LOWER_NONE ? plies : TT_PLIES_NONE;
        entry.upper_plies = upper < TT_UPPER_NONE ? plies : TT_PLIES_NONE;
        entry.lower_value = static_cast<int16_t>(lower);
        entry.upper_value = static_cast<int16_t>(upper);
    };
    store_in_cluster(table, key, update, fill);
}

void tt_store_move(TransTable& table, uint64_t key, Move move) {
    const auto update = [&](TransEntry& entry) {
        if (entry.max_plies < TT_PLIES_PLANTED) entry.max_plies = TT_PLIES_PLANTED;
        // A move written by a real store is never displaced by a planted one.
        if (entry.move_plies <= TT_PLIES_PLANTED) {
            entry.move_plies = TT_PLIES_PLANTED;
            entry.move = move;
        }
    };
    const auto fill = [&](TransEntry& entry) {
        entry.max_plies = TT_PLIES_PLANTED;
        entry.move = move;
        entry.move_plies = TT_PLIES_PLANTED;
        entry.lower_plies = TT_PLIES_NONE;
        entry.upper_plies = TT_PLIES_NONE;
        entry.lower_value = TT_LOWER_NONE;
        entry.upper_value = TT_UPPER_NONE;
    };
    store_in_cluster(table, key, update, fill);
}

double tt_fill_report(const TransTable& table) {
    if (table.count == 0) return 0.0;
    return tt_used(table) * 1000.0 / table.count;
}

int tt_used(const TransTable& table) { return table.used.load(RELAXED); }

TransEntry tt_entry_at(const TransTable& table, int index) { return slot_read(table.entries[index]); }
