/*
 * Exercises an open-addressing hash map through its public calls, including the slot numbers that
 * Find returns. Custom hash policies force collisions, long clusters and runs that wrap past the
 * last slot, since ordinary keys would seldom produce them on demand. Several tests assert exact
 * slots and capacities, so they depend on the hash of small integers, the growth point and the way
 * removal closes gaps. A long random run against std::map then checks the combined behaviour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/Hash_Functions.h"
#include "core/HashMap.h"

namespace {

using IntMap = CHashMap<int32_t, intptr_t>;

// Every key lands on the same home slot, so every entry after the first is displaced.
struct SameHashKey {
    // With identical hashes Equal alone tells keys apart, so a lookup that trusted the hash would
    // return the wrong entry.
    static uint32_t Hash(int32_t) { return 0x40000000u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

// Homes chosen by the test: the key's low byte, so runs of collisions can be placed anywhere.
struct LowByteHashKey {
    // In eight slots 0x106 and 0x206 both start at slot 6, and 0x107 starts at slot 7.
    static uint32_t Hash(int32_t key) { return uint32_t(key) & 0xFF; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

// Few distinct hashes for many keys: long clusters, equal hashes on different keys.
struct ModuloHashKey {
    // Negative keys convert to large unsigned values first, so the remainder stays within 0 to 12.
    // Multiples of 13 such as 26 hash to 0, which brings the empty-slot marker into play as well.
    static uint32_t Hash(int32_t key) { return uint32_t(key) % 13u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <typename Map>
std::map<int32_t, intptr_t> Contents(Map& map) {
    // Collecting into an ordered map makes the result independent of slot order, and emplace fails
    // when a key comes up a second time.
    std::map<int32_t, intptr_t> seen;
    int32_t position = 0;
    int32_t key;
    // NextUsed moves position forward itself and returns null after the last entry, so the caller
    // has to start at 0 and leave the cursor alone.
    while (intptr_t* value = map.NextUsed(position, &key)) {
        EXPECT_TRUE(seen.emplace(key, *value).second) << "key " << key << " visited twice";
    }
    return seen;
}

TEST(HashFunctions, MurmurHash3MatchesKnownValues) {
    struct Case {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0, 0x00000000u},
        {"", 1, 0x514E28B7u},
        {"hello", 0, 0x248BFA47u},
        {"aaaa", 0x9747B28Cu, 0x5A97808Au},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MurmurHash3(c.text, std::string(c.text).size(), c.seed), c.hash) << c.text;
    // The string form matches the seed 0 row above, and null hashes like empty text.
    EXPECT_EQ(Hash_Murmur3String("hello"), 0x248BFA47u);
    EXPECT_EQ(Hash_Murmur3String(nullptr), Hash_Murmur3String(""));
}

TEST(HashMap, KeyZeroSitsInSlotOneAndTheEighthEntryDoublesTheCapacity) {
    IntMap map(8);
    map.Insert(0, 100);
    EXPECT_EQ(map.Find(0), 1);
    // Seven entries still fit in eight slots; inserting the eighth is what doubles the table, and
    // the earlier entries must then be findable at their new places.
    for (int32_t k = 1; k < 7; ++k) map.Insert(k, 100 + k);
    EXPECT_EQ(map.Count(), 7);
    EXPECT_EQ(map.Capacity(), 8u);
    map.Insert(7, 107);
    EXPECT_EQ(map.Capacity(), 16u);
    EXPECT_EQ(map.Count(), 8);
    for (int32_t k = 0; k < 8; ++k) {
        ASSERT_NE(map.FindValue(k), nullptr) << k;
        EXPECT_EQ(*map.FindValue(k), 100 + k);
    }
    EXPECT_EQ(map.Find(8), -1);
}

TEST(HashMap, IterationVisitsEveryUsedSlotOnceIncludingTheLast) {
    IntMap map(8);
    for (int32_t k = 0; k < 7; ++k) map.Insert(k, k * 10);  // keys 0..6 fill slots 1..7
    // Slot 7 is the last of the eight, so a scan that stopped one slot early would lose key 6.
    ASSERT_EQ(map.Find(6), 7);
    const auto seen = Contents(map);
    EXPECT_EQ(seen.size(), 7u);
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(seen.at(k), k * 10);

    int32_t position = 0;
    for (int32_t n = 0; n < map.Count(); ++n) {
        // The two keys start out different, so a call that failed to write its key could not pass
        // as a match.
        int32_t nthKey = -1, nextKey = -2;
        intptr_t* nth = map.GetNthEntry(n, &nthKey);
        EXPECT_EQ(nth, map.NextUsed(position, &nextKey));
        EXPECT_EQ(nthKey, nextKey);
    }
    // The cursor has passed the last entry by now. Null is accepted for the key when the caller
    // does not need it.
    EXPECT_EQ(map.NextUsed(position, nullptr), nullptr);
    EXPECT_EQ(map.GetNthEntry(-1, nullptr), nullptr);
    EXPECT_EQ(map.GetNthEntry(map.Count(), nullptr), nullptr);
}

TEST(HashMap, CollidingKeysStayApartAndFindableThroughGrowth) {
    CHashMap<int32_t, intptr_t, SameHashKey> map(8);
    for (int32_t k = 0; k < 40; ++k) map.Insert(k, k + 1000);
    EXPECT_EQ(map.Count(), 40);
    // Forty entries are too many for 32 slots, so the table has doubled three times from 8, each
    // time placing the single large cluster again.
    EXPECT_EQ(map.Capacity(), 64u);
    for (int32_t k = 0; k < 40; ++k) {
        ASSERT_NE(map.FindValue(k), nullptr) << k;
        EXPECT_EQ(*map.FindValue(k), k + 1000);
    }
    // Same hash, different key: absent, not mistaken for a resident.
    EXPECT_EQ(map.Find(40), -1);
    EXPECT_FALSE(map.Remove(40));
}

TEST(HashMap, KeysWhoseHashIsZeroAreStoredAndKeptApart) {
    IntMap map(8);
    // -1 and 0x7FFFFFFF hash to 0, the empty-slot marker; 0 hashes to 1, where they are moved.
    const int32_t keys[] = {-1, INT32_MAX, 0};
    // The multiplication is done in intptr_t because doubling INT32_MAX would overflow 32 bits.
    for (int32_t k : keys) map.Insert(k, intptr_t(k) * 2);
    EXPECT_EQ(map.Count(), 3);
    for (int32_t k : keys) {
        ASSERT_NE(map.FindValue(k), nullptr) << k;
        EXPECT_EQ(*map.FindValue(k), intptr_t(k) * 2);
    }
    EXPECT_EQ(Contents(map).size(), 3u);
    // All three keys share the stored hash 1, so removing one must neither take a neighbour with
    // it nor cut off the search for the others.
    EXPECT_TRUE(map.Remove(-1));
    EXPECT_EQ(map.Find(-1), -1);
    EXPECT_NE(map.Find(INT32_MAX), -1);
    EXPECT_NE(map.Find(0), -1);
}

TEST(HashMap, InsertingAPresentKeyReplacesItsValueWithoutCountingIt) {
    CHashMap<int32_t, intptr_t, SameHashKey> map(8);
    for (int32_t k = 0; k < 5; ++k) map.Insert(k, k);
    // Key 3 sits displaced in the cluster while key 0 was inserted first, so replacement is tried
    // both deep in a run and at its start.
    map.Insert(3, 33);
    map.Insert(0, 10);
    EXPECT_EQ(map.Count(), 5);
    EXPECT_EQ(*map.FindValue(3), 33);
    EXPECT_EQ(*map.FindValue(0), 10);
    EXPECT_EQ(Contents(map).size(), 5u);
}

TEST(HashMap, RemovalShiftsTheClusterBackAcrossTheWrap) {
    // Homes 6, 6, 6, 7, 7 in eight slots: the run fills slots 6 and 7 and wraps into 0, 1 and 2.
    CHashMap<int32_t, intptr_t, LowByteHashKey> map(8);
    const int32_t keys[] = {0x106, 0x206, 0x306, 0x107, 0x207};
    for (int32_t k : keys) map.Insert(k, k);
    ASSERT_EQ(map.Capacity(), 8u);
    ASSERT_EQ(map.Find(0x207), 2);
    // Removing the entry in slot 7 moves the rest of the run back by one: 0x306 from 0 to 7, 0x107
    // from 1 to 0 and 0x207 from 2 to 1. A hole left at slot 7 would cut those keys off from their
    // home slots.
    EXPECT_TRUE(map.Remove(0x206));
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(map.Find(0x206), -1);
    for (int32_t k : {0x106, 0x306, 0x107, 0x207}) EXPECT_EQ(*map.FindValue(k), k) << k;
    EXPECT_EQ(map.Find(0x306), 7);  // pulled back across the wrap
    EXPECT_EQ(map.Find(0x207), 1);
    EXPECT_FALSE(map.Remove(0x206));
    // The removed key goes in again as a new one, so the count returns to five.
    map.Insert(0x206, 7);
    EXPECT_EQ(*map.FindValue(0x206), 7);
    EXPECT_EQ(map.Count(), 5);
}

TEST(HashMap, MatchesAReferenceMapUnderRandomInsertsAndRemovals) {
    CHashMap<int32_t, intptr_t, ModuloHashKey> map(8);
    std::map<int32_t, intptr_t> reference;
    // The fixed seed repeats the same sequence on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(12345);
    for (int step = 0; step < 20000; ++step) {
        // Keys range from -150 to 149. So few keys over 20000 steps means many inserts hit present
        // keys and many removals hit absent ones.
        const int32_t key = int32_t(rng() % 300) - 150;
        if (rng() % 3 == 0) {
            // Remove must report whether the key was there, just as erase returns 1 or 0.
            EXPECT_EQ(map.Remove(key), reference.erase(key) == 1) << "step " << step;
        } else {
            map.Insert(key, step);
            reference[key] = step;
        }
    }
    EXPECT_EQ(map.Count(), int32_t(reference.size()));
    EXPECT_EQ(Contents(map), reference);
    // The range goes ten keys beyond the inserted ones at either end, so keys that were never
    // stored are looked up too.
    for (int32_t key = -160; key < 160; ++key)
        EXPECT_EQ(map.Find(key) >= 0, reference.count(key) == 1) << key;
}

TEST(HashMap, TextKeysCompareByContent) {
    CHashMap<const char*, intptr_t> map(8);
    // Separate strings give first and copy the same text at different addresses, so comparing
    // pointers would fail the lookup below.
    std::string first = "obj_player", copy = "obj_player", other = "obj_enemy";
    map.Insert(first.c_str(), 1);
    map.Insert(other.c_str(), 2);
    ASSERT_NE(map.FindValue(copy.c_str()), nullptr);
    EXPECT_EQ(*map.FindValue(copy.c_str()), 1);
    map.Insert(copy.c_str(), 3);  // same text under another pointer: the same key
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(*map.FindValue("obj_player"), 3);
    // A shared prefix is not a match.
    EXPECT_EQ(map.Find("obj_"), -1);
    EXPECT_TRUE(map.Remove("obj_enemy"));
    EXPECT_EQ(map.Find(other.c_str()), -1);
}

TEST(HashMap, InitEmptiesTheMapAndAnUninitialisedMapStillWorks) {
    IntMap map(100);
    // The requested 100 is rounded up to the next power of two.
    EXPECT_EQ(map.Capacity(), 128u);
    for (int32_t k = 0; k < 50; ++k) map.Insert(k, k);
    // Init with the current capacity drops the entries but keeps the size, and the map is usable
    // again straight away.
    map.Init(map.Capacity());
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Capacity(), 128u);
    EXPECT_EQ(map.Find(3), -1);
    int32_t position = 0;
    EXPECT_EQ(map.NextUsed(position, nullptr), nullptr);
    map.Insert(3, 9);
    EXPECT_EQ(*map.FindValue(3), 9);

    // Lookups must work before anything has been inserted; the first Insert brings the table to
    // its default capacity.
    IntMap fresh;
    EXPECT_EQ(fresh.Find(0), -1);
    EXPECT_EQ(fresh.GetNthEntry(0, nullptr), nullptr);
    fresh.Insert(0, 1);
    EXPECT_EQ(fresh.Capacity(), IntMap::kDefaultCapacity);
    EXPECT_EQ(*fresh.FindValue(0), 1);
}

TEST(HashMap, TinyCapacitiesGrowBeforeTheyFillUp) {
    // Zero and three are not powers of two, and the smallest tables have almost no spare slot. The
    // search for the absent key 99 must still end with -1 after twenty inserts.
    for (uint32_t capacity : {0u, 1u, 2u, 3u}) {
        IntMap map(capacity);
        for (int32_t k = 0; k < 20; ++k) map.Insert(k, k);
        EXPECT_EQ(map.Count(), 20) << capacity;
        EXPECT_EQ(map.Find(99), -1) << capacity;
        for (int32_t k = 0; k < 20; ++k) EXPECT_GE(map.Find(k), 0) << capacity << " " << k;
    }
}

}  // namespace
