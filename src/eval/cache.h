// The lookup the material and pawn tables share: one record per slot, the
// slot chosen by the low half of a key and confirmed by its high half.
#pragma once

#include <cstdint>

#include "board/board.h"

// The table's record for the key, computed and stored on a miss. A table
// without memory (before the one-time initialisation) only computes it.
template <typename Table, typename Record>
Record eval_table_probe(const Table& table, uint64_t key, const Board& board, Record (*compute)(const Board&)) {
    const uint32_t verify = static_cast<uint32_t>(key >> 32);
    if (!table.slots) {
        Record record = compute(board);
        record.verify = verify;
        return record;
    }
    Record& slot = table.slots[static_cast<uint32_t>(key) & table.mask];
    if (slot.verify == verify) return slot;
    slot = compute(board);
    slot.verify = verify;
    return slot;
}
