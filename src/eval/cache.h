// What the material and pawn tables share: one record per slot, the slot
// chosen by the low half of a key and confirmed by its high half, and the
// memory behind the slots.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

// Zeroes every slot, if the table has memory.
template <typename Table>
void eval_table_clear(Table& table) {
    if (table.slots) std::memset(table.slots, 0, sizeof(*table.slots) * table.size);
}

// Memory for `slots` records (a power of two), every slot zeroed.
template <typename Table>
void eval_table_allocate(Table& table, int slots) {
    table.size = slots;
    table.mask = slots - 1;
    table.slots = static_cast<decltype(table.slots)>(allocate_or_die(sizeof(*table.slots) * slots));
    eval_table_clear(table);
}

// The same, or false and a table without memory when the system has none.
template <typename Table>
bool eval_table_try_allocate(Table& table, int slots) {
    table.slots = static_cast<decltype(table.slots)>(allocate_or_null(sizeof(*table.slots) * slots));
    if (!table.slots) return false;
    table.size = slots;
    table.mask = slots - 1;
    eval_table_clear(table);
    return true;
}

// Gives the slots back; the table only computes afterwards.
template <typename Table>
void eval_table_release(Table& table) {
    std::free(table.slots);
    table = Table{nullptr, 0, 0};
}

// The table's record for the key, computed and stored on a miss. A table
// without memory (before the one-time initialisation) only computes it.
template <typename Table, typename Compute>
[[gnu::always_inline]] inline auto eval_table_probe(const Table& table, uint64_t key, Compute compute) {
    const uint32_t verify = static_cast<uint32_t>(key >> 32);
    if (!table.slots) {
        auto record = compute();
        record.verify = verify;
        return record;
    }
    auto& slot = table.slots[static_cast<uint32_t>(key) & table.mask];
    if (slot.verify == verify) return slot;
    slot = compute();
    slot.verify = verify;
    return slot;
}
