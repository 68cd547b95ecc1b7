/*
 * Drives the transposition table through stores, planted moves, probes and generation changes and
 * checks the entry that each sequence leaves behind. A key carries the verify word in its upper
 * half and the cluster index in its low bits; a cluster is four neighbouring entries. The table
 * tests share a fixture with a small table and begin a new generation before they count used
 * entries, because cleared entries already carry generation 0. Separate tests cover mate score
 * conversion, the choice of size and the life of the table's memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/tt.h"

namespace {

// A table of 64 + 3 entries in the fixture's own storage.
constexpr int SMALL_N = 64;

class TableTest : public ::testing::Test {
protected:
    // The clear comes last because it works on the entries and count set just before. Mask 63
    // keeps the low six bits of a key, so clusters start at 0 to 63 and the last one ends at entry
    // 66.
    void SetUp() override {
        trans_table.entries = storage_;
        trans_table.count = SMALL_N + 3;
        trans_table.mask = SMALL_N - 1;
        tt_clear(trans_table);
    }

    TransTable trans_table{};

private:
    // Owned by the fixture, so the tests built on it neither allocate nor release the table.
    TransSlot storage_[SMALL_N + 3];
};

// Leaves room on both sides: the probe test uses clusters starting at 5, 9 and 28 as well.
constexpr uint32_t CLUSTER = 8;

// The cast comes before the shift, since shifting a 32-bit value by 32 is undefined. key_of(0xA1)
// gives 0x000000A100000008.
uint64_t key_of(uint32_t verify, uint32_t index = CLUSTER) {
    return (static_cast<uint64_t>(verify) << 32) | index;
}

// Five positions for a cluster of four, so storing E after the others forces a replacement.
constexpr uint32_t A = 0xA1, B = 0xB2, C = 0xC3, D = 0xD4, E = 0xE5;
constexpr Move M1 = 0x0123, M2 = 0x0456;
constexpr int NO_LO = TT_LOWER_NONE, NO_UP = TT_UPPER_NONE;

// s: tt_store, m: tt_store_move, g: tt_new_generation, p: tt_probe.
struct Op {
    // Which fields count depends on the kind: 'g' uses none of them, 'p' only verify, 'm' verify
    // and move, 's' all.
    char kind;
    uint32_t verify;
    Move move = 0;
    int depth = 0;
    int lower = 0;
    int upper = 0;
};

// The entry of the cluster expected afterwards, and the table's `used`.
struct Expect {
    // Offset from CLUSTER, 0 to 3, not an index into the table.
    int slot;
    uint32_t verify;
    Move move;
    // A ply count of -128 means there is no such bound or move. A planted move has -127, which
    // ranks it above an empty entry but below a real result of depth 0.
    int max_plies, move_plies, lower_plies, lower, upper_plies, upper;
    // Counts entries first written in the current generation. It stays 0 in cases without NEWGEN,
    // because the cleared entries are already of generation 0.
    int used;
};

struct StoreCase {
    const char* what;
    std::vector<Op> ops;
    Expect expect;
};

const Op NEWGEN = {'g', 0, 0, 0, 0, 0};

// Bounds and move each keep the depth they came from. A stored at depth 3 with lower bound 50,
// then at depth 6 with upper bound 80, ends with 50 at 3 plies, 80 at 6 and max_plies 6. For
// replacement, depths 5, 3, 7, 3 in a full cluster give up slot 1, the first of the two
// shallowest. Age outweighs depth: with B, C and D stored again after NEWGEN, A at depth 20 is the
// only old entry and goes.
const StoreCase STORE_CASES[] = {
    {"verify 0 after a clear updates the empty first entry in place",
     {{'s', 0, M1, 5, 10, 10}}, {0, 0, M1, 5, 5, 5, 10, 5, 10, 0}},
    {"a new position takes the first empty entry",
     {NEWGEN, {'s', A, M1, 3, 20, NO_UP}}, {0, A, M1, 3, 3, 3, 20, -128, NO_UP, 1}},
    {"an empty entry yields before a result of its own age",
     {{'s', A, 0, 0, 5, 5}, {'s', B, 0, 0, 6, 6}}, {1, B, 0, 0, -128, 0, 6, 0, 6, 0}},
    {"a full current cluster gives up its shallowest entry, the first on a tie",
     {NEWGEN, {'s', A, 0, 5, 1, 1}, {'s', B, 0, 3, 2, 2}, {'s', C, 0, 7, 3, 3}, {'s', D, 0, 3, 4, 4},
      {'s', E, M2, 9, NO_LO, 40}},
     {1, E, M2, 9, 9, -128, NO_LO, 9, 40, 4}},
    {"an older generation yields even when it is the deepest",
     {NEWGEN, {'s', A, 0, 20, 1, 1}, {'s', B, 0, 1, 2, 2}, {'s', C, 0, 1, 3, 3}, {'s', D, 0, 1, 4, 4},
      NEWGEN, {'s', B, 0, 1, 2, 2}, {'s', C, 0, 1, 3, 3}, {'s', D, 0, 1, 4, 4}, {'s', E, 0, 5, 7, 7}},
     {0, E, 0, 5, -128, 5, 7, 5, 7, 4}},
    {"a planted move yields before a real result of its age",
     {NEWGEN, {'s', A, 0, 0, 1, 1}, {'s', B, 0, 0, 2, 2}, {'m', C, M1}, {'s', D, 0, 0, 4, 4},
      {'s', E, 0, 0, 5, 5}},
     {2, E, 0, 0, -128, 0, 5, 0, 5, 4}},
    {"a deeper upper bound keeps the shallower lower bound",
     {NEWGEN, {'s', A, 0, 3, 50, NO_UP}, {'s', A, 0, 6, NO_LO, 80}},
     {0, A, 0, 6, -128, 3, 50, 6, 80, 1}},
    {"a shallower store keeps the move and the deeper bounds",
     {NEWGEN, {'s', A, M1, 6, 10, 30}, {'s', A, M2, 4, 20, 25}},
     {0, A, M1, 6, 6, 6, 10, 6, 30, 1}},
    {"a store of equal depth replaces move and bounds",
     {NEWGEN, {'s', A, M1, 4, 10, NO_UP}, {'s', A, M2, 4, 20, NO_UP}},
     {0, A, M2, 4, 4, 4, 20, -128, NO_UP, 1}},
    {"a deeper store without a move keeps the move",
     {NEWGEN, {'s', A, M1, 4, 10, 10}, {'s', A, 0, 8, 12, 12}},
     {0, A, M1, 8, 4, 8, 12, 8, 12, 1}},
    {"a planted move never displaces a stored one",
     {NEWGEN, {'s', A, M1, 2, NO_LO, 5}, {'m', A, M2}}, {0, A, M1, 2, 2, -128, NO_LO, 2, 5, 1}},
    {"a planted move into a new entry carries no bound",
     {NEWGEN, {'m', A, M1}}, {0, A, M1, -127, -127, -128, NO_LO, -128, NO_UP, 1}},
    {"a second planted move replaces the first",
     {NEWGEN, {'m', A, M1}, {'m', A, M2}}, {0, A, M2, -127, -127, -128, NO_LO, -128, NO_UP, 1}},
    {"a real store of depth 0 replaces a planted move",
     {NEWGEN, {'m', A, M1}, {'s', A, M2, 0, 3, NO_UP}}, {0, A, M2, 0, 0, 0, 3, -128, NO_UP, 1}},
    {"a store without a move keeps a planted one",
     {NEWGEN, {'m', A, M1}, {'s', A, 0, 0, 3, NO_UP}}, {0, A, M1, 0, -127, 0, 3, -128, NO_UP, 1}},
    {"updating an entry of an older generation counts it as used",
     {NEWGEN, {'s', A, M1, 2, 1, 1}, NEWGEN, {'s', A, 0, 1, 2, 2}}, {0, A, M1, 2, 2, 2, 1, 2, 1, 1}},
    {"a probe stamps the generation without counting the entry as used",
     {NEWGEN, {'s', A, M1, 2, 1, 1}, NEWGEN, {'p', A}, {'s', A, 0, 3, 2, 2}},
     {0, A, M1, 3, 2, 3, 2, 3, 2, 0}},
};

// The result is read with tt_entry_at rather than tt_probe, because a probe stamps the generation
// and would alter what is being checked.
TEST_F(TableTest, StoreAndReplacementRules) {
    for (const StoreCase& c : STORE_CASES) {
        // SetUp runs once for the whole test, so each case has to clear entries, generation and
        // used count itself.
        tt_clear(trans_table);
        for (const Op& op : c.ops) {
            // Its content is not looked at; a 'p' step is there for the generation stamp that a
            // hit leaves on the entry.
            TransProbe probe;
            switch (op.kind) {
            case 's': tt_store(trans_table, key_of(op.verify), op.move, op.depth, op.lower, op.upper); break;
            case 'm': tt_store_move(trans_table, key_of(op.verify), op.move); break;
            case 'g': tt_new_generation(trans_table); break;
            case 'p': ASSERT_TRUE(tt_probe(trans_table, key_of(op.verify), probe)) << c.what; break;
            }
        }
        const Expect& x = c.expect;
        const TransEntry e = tt_entry_at(trans_table, CLUSTER + x.slot);
        EXPECT_EQ(e.verify, x.verify) << c.what;
        EXPECT_EQ(e.move, x.move) << c.what;
        EXPECT_EQ(e.max_plies, x.max_plies) << c.what;
        EXPECT_EQ(e.move_plies, x.move_plies) << c.what;
        EXPECT_EQ(e.lower_plies, x.lower_plies) << c.what;
        EXPECT_EQ(e.lower_value, x.lower) << c.what;
        EXPECT_EQ(e.upper_plies, x.upper_plies) << c.what;
        EXPECT_EQ(e.upper_value, x.upper) << c.what;
        // Holds for every case because the last operation always touches the expected entry.
        EXPECT_EQ(e.generation, trans_table.generation) << c.what;
        EXPECT_EQ(e.reserved, 0) << c.what;
        EXPECT_EQ(tt_used(trans_table), x.used) << c.what;
    }
}

TEST_F(TableTest, ProbeReportsTheEntryAndNothingElse) {
    TransProbe probe;
    // After a clear every entry verifies 0: found, but with nothing to cut on.
    ASSERT_TRUE(tt_probe(trans_table, key_of(0), probe));
    EXPECT_EQ(probe.move, MOVE_NONE);
    EXPECT_EQ(probe.lower_plies, -128);
    EXPECT_EQ(probe.upper_plies, -128);
    EXPECT_EQ(probe.lower_value, NO_LO);
    EXPECT_EQ(probe.upper_value, NO_UP);
    // A miss, although the cluster has only empty entries: those verify as 0, not as A.
    EXPECT_FALSE(tt_probe(trans_table, key_of(A), probe));

    tt_new_generation(trans_table);
    // A takes entry 8, the first of its cluster, and B then takes entry 9. The cluster checks
    // below depend on A being at 8.
    tt_store(trans_table, key_of(A), M1, 7, -120, 35);
    tt_store(trans_table, key_of(B), M2, 2, 1, 1);
    ASSERT_TRUE(tt_probe(trans_table, key_of(A), probe));
    EXPECT_EQ(probe.move, M1);
    EXPECT_EQ(probe.lower_plies, 7);
    EXPECT_EQ(probe.upper_plies, 7);
    EXPECT_EQ(probe.lower_value, -120);
    EXPECT_EQ(probe.upper_value, 35);
    // Same index bits, other upper bits: a different position.
    EXPECT_FALSE(tt_probe(trans_table, key_of(C), probe));
    // Same upper bits in another cluster far away: not found either.
    EXPECT_FALSE(tt_probe(trans_table, key_of(A, CLUSTER + 20), probe));
    // Clusters overlap: the entry also belongs to the three clusters before it.
    EXPECT_TRUE(tt_probe(trans_table, key_of(A, CLUSTER - 3), probe));
    // This cluster covers entries 9 to 12 and so just misses A at 8, while the one from 5 covers 5
    // to 8.
    EXPECT_FALSE(tt_probe(trans_table, key_of(A, CLUSTER + 1), probe));
}

// Two writers of one slot: the first word of one write beside the second of
// the other must fail the key check of both positions.
struct TornCase {
    // Describes the write for B; the write for A is the same in all cases: M1, depth 7, bounds
    // -120 and 35.
    const char* what;
    Move move_b;
    int depth_b, lower_b, upper_b;
};

// The last two rows differ from A's data in one field by one step, so the check word has to depend
// on even the smallest change in the data.
const TornCase TORN_CASES[] = {
    {"another move, depth and bounds", M2, 3, 10, 20},
    {"the upper bound one centipawn apart", M1, 7, -120, 36},
    {"only the depth apart", M1, 6, -120, 35},
};

TEST_F(TableTest, AnEntryTornByTwoWritesReadsAsAMiss) {
    for (const TornCase& c : TORN_CASES) {
        tt_clear(trans_table);
        tt_new_generation(trans_table);
        // Both positions are written here: the clear between the two stores empties the cluster,
        // so B lands in the first entry too instead of the one after A.
        TransSlot& slot = trans_table.entries[CLUSTER];
        tt_store(trans_table, key_of(A), M1, 7, -120, 35);
        // Both words of a complete write are saved, to be mixed with the other write's words
        // below.
        const uint64_t check_a = slot.check.load(), data_a = slot.data.load();
        tt_clear(trans_table);
        tt_new_generation(trans_table);
        tt_store(trans_table, key_of(B), c.move_b, c.depth_b, c.lower_b, c.upper_b);
        const uint64_t check_b = slot.check.load(), data_b = slot.data.load();

        TransProbe probe;
        // A's check beside B's data. If the check ignored the data, this would be a hit for A with
        // B's move and bounds.
        slot.check.store(check_a);
        slot.data.store(data_b);
        EXPECT_FALSE(tt_probe(trans_table, key_of(A), probe)) << c.what;
        EXPECT_FALSE(tt_probe(trans_table, key_of(B), probe)) << c.what;
        slot.check.store(check_b);
        slot.data.store(data_a);
        EXPECT_FALSE(tt_probe(trans_table, key_of(A), probe)) << c.what;
        EXPECT_FALSE(tt_probe(trans_table, key_of(B), probe)) << c.what;
        // Whole writes are found again.
        slot.check.store(check_a);
        // data_a is still in place from the previous mix, so putting check_a back completes A's
        // write.
        ASSERT_TRUE(tt_probe(trans_table, key_of(A), probe)) << c.what;
        EXPECT_EQ(probe.move, M1) << c.what;
        EXPECT_EQ(probe.upper_value, 35) << c.what;
    }
}

TEST_F(TableTest, LastClusterNeedsNoWrapAround) {
    const uint32_t last = SMALL_N - 1;
    tt_new_generation(trans_table);
    // Fills entries 63 to 66. v starts at 1 because cleared entries verify as 0, and it doubles as
    // depth so that each probe can be tied to its own store.
    for (uint32_t v = 1; v <= 4; ++v) tt_store(trans_table, key_of(v, last), M1, static_cast<int>(v), 1, 1);
    for (uint32_t v = 1; v <= 4; ++v) {
        TransProbe probe;
        ASSERT_TRUE(tt_probe(trans_table, key_of(v, last), probe)) << v;
        EXPECT_EQ(probe.lower_plies, static_cast<int>(v));
    }
    EXPECT_EQ(tt_entry_at(trans_table, SMALL_N + 2).verify, 4u);
    // Key bits above the mask do not move the cluster.
    TransProbe probe;
    // 63 + 5 * 64 = 383, and 383 & 63 is 63 again.
    EXPECT_TRUE(tt_probe(trans_table, key_of(2, last + 5 * SMALL_N), probe));
}

TEST_F(TableTest, GenerationsAndAges) {
    tt_set_generation(trans_table, 3);
    EXPECT_EQ(trans_table.generation, 3);
    // The age is the current generation minus k, modulo 16. At generation 3, k = 0 gives 3, k = 3
    // gives 0 and k = 4 wraps to 15.
    const int expected_ages[TT_GENERATIONS] = {3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4};
    for (int k = 0; k < TT_GENERATIONS; ++k) EXPECT_EQ(trans_table.age_by_generation[k], expected_ages[k]);
    tt_set_generation(trans_table, 15);
    // Generation 15 is the last, so the next one wraps to 0.
    tt_new_generation(trans_table);
    EXPECT_EQ(trans_table.generation, 0);
    tt_store(trans_table, key_of(A), M1, 1, 1, 1);
    tt_new_generation(trans_table);
    // The store before counted for the generation it was made in; a new one starts again from
    // zero.
    EXPECT_EQ(tt_used(trans_table), 0);
    tt_clear(trans_table);
    EXPECT_EQ(trans_table.generation, 0);
    for (int k = 0; k < TT_GENERATIONS; ++k)
        EXPECT_EQ(trans_table.age_by_generation[k], (TT_GENERATIONS - k) % TT_GENERATIONS);
}

TEST_F(TableTest, FillReportCountsStampedEntriesAndStaysWithinAThousand) {
    EXPECT_EQ(tt_fill_report(trans_table), 0.0);
    tt_new_generation(trans_table);
    // Starts 0, 4, ... 36 give clusters that do not overlap, so the same verify word takes ten
    // separate entries.
    for (uint32_t i = 0; i < 10; ++i) tt_store(trans_table, key_of(A, 4 * i), M1, 3, 1, 1);
    EXPECT_EQ(tt_used(trans_table), 10);
    EXPECT_DOUBLE_EQ(tt_fill_report(trans_table), 10 * 1000.0 / (SMALL_N + 3));

    // Fill every entry once, then keep storing: used reaches count and stays.
    for (uint32_t index = 0; index < SMALL_N; index += 4)
        for (uint32_t v = 1; v <= 4; ++v) tt_store(trans_table, key_of(v + 100 * index, index), M1, 1, 1, 1);
    // The loop above filled entries 0 to 63. Of these four stores three take the spare entries 64
    // to 66 and the last replaces a current entry, which must not be counted again.
    for (uint32_t v = 1; v <= 4; ++v) tt_store(trans_table, key_of(v + 9000, SMALL_N - 1), M1, 1, 1, 1);
    EXPECT_EQ(tt_used(trans_table), SMALL_N + 3);
    // With every entry current, each of these stores can only update or replace, whatever its
    // depth.
    for (uint32_t i = 0; i < 1000; ++i) tt_store(trans_table, key_of(i * 7919 + 50000, i % SMALL_N), M1, i % 64, 1, 1);
    EXPECT_EQ(tt_used(trans_table), SMALL_N + 3);
    EXPECT_DOUBLE_EQ(tt_fill_report(trans_table), 1000.0);

    tt_new_generation(trans_table);
    EXPECT_EQ(tt_fill_report(trans_table), 0.0);
}

struct MateCase {
    // value counts from the root, height is the node's distance from the root, and table is the
    // score counted from the node.
    int value, height, table;
};

constexpr MateCase MATE_CASES[] = {
    {29994, 3, 29997},    // mate 6 plies from the root, 3 from the node
    {-29994, 3, -29997},  // mated likewise
    {29745, 2, 29747},    // the first mate score
    {-29745, 2, -29747},
    {29744, 9, 29744},    // the bound itself is no mate score
    {-29744, 9, -29744},
    {1234, 40, 1234},
    {0, 7, 0},
    {29998, 1, 29999},    // mate with the next move, stored from height 1
};

// A winning mate gains the height on the way in and loses it on the way out: 29994 at height 3 is
// stored as 29997, and read at height 7 it becomes 29990. Losing scores move the opposite way, and
// scores within 29744 of zero pass unchanged.
TEST(TableScores, MateScoresCountFromTheNodeInTheTable) {
    for (const MateCase& c : MATE_CASES) {
        EXPECT_EQ(score_to_table(c.value, c.height), c.table) << c.value << " @" << c.height;
        EXPECT_EQ(score_from_table(c.table, c.height), c.value) << c.value << " @" << c.height;
    }
    // A mate stored at height 3 and met again at height 7 is 4 plies further
    // from the root.
    EXPECT_EQ(score_from_table(score_to_table(29994, 3), 7), 29990);
    EXPECT_EQ(score_from_table(score_to_table(-29994, 3), 7), -29990);
}

struct SizeCase {
    int hash_megabytes;
    int entries;
};

// An entry takes 16 bytes, so 1 MiB holds 65536. 100 MiB would hold 6553600, and the power of two
// below that is 4194304. The three spare entries are not in these figures.
constexpr SizeCase SIZE_CASES[] = {
    {1, 65536},         // 1 MiB
    {64, 4194304},      // 64 MiB
    {100, 4194304},     // 64 MiB: the largest power of two within 100
    {127, 4194304},
    {128, 8388608},
    {1024, 67108864},   // 1 GiB
    {0, 65536},         // out of range values are brought into 1..1024
    {-7, 65536},
    {2048, 67108864},
    {1 << 30, 67108864},
};

TEST(TableSize, LargestPowerOfTwoWithinTheHashOption) {
    for (const SizeCase& c : SIZE_CASES) {
        EXPECT_EQ(tt_entries_for_hash(c.hash_megabytes), c.entries) << c.hash_megabytes;
    }
    EXPECT_EQ(static_cast<int64_t>(tt_entries_for_hash(100)) * 16, 64 << 20);
}

TEST(TableLifecycle, InitHasNoMemoryAndAllocationHappensOnce) {
    TransTable trans_table;
    tt_init(trans_table);
    EXPECT_EQ(trans_table.entries, nullptr);
    EXPECT_EQ(trans_table.count, 0);
    EXPECT_EQ(trans_table.generation, 0);
    // With a count of 0 the report must not divide by it.
    EXPECT_EQ(tt_fill_report(trans_table), 0.0);
    TransProbe probe;
    // Without memory a probe misses and both kinds of store do nothing, so callers need not check
    // for a table first.
    EXPECT_FALSE(tt_probe(trans_table, 12345, probe));
    tt_store(trans_table, 12345, M1, 3, 1, 1);
    tt_store_move(trans_table, 12345, M1);

    tt_allocate(trans_table, 1);
    const TransSlot* entries = trans_table.entries;
    const int count = trans_table.count;
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(count - 3, trans_table.mask + 1);
    // True only for a power of two less one, which masking a key into an index relies on.
    EXPECT_EQ(trans_table.mask & (trans_table.mask + 1), 0);
    // A second request is ignored even though it asks for more: pointer and count stay as they
    // were.
    tt_allocate(trans_table, 64);
    EXPECT_EQ(trans_table.entries, entries);
    EXPECT_EQ(trans_table.count, count);
    tt_release(trans_table);
    EXPECT_EQ(trans_table.entries, nullptr);
    EXPECT_EQ(trans_table.count, 0);
    EXPECT_FALSE(tt_probe(trans_table, 12345, probe));
}

}  // namespace
