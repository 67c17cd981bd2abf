// The ds map: hashing, iteration order, key equality, set and replace, copies, building helpers.
#include "Test_DSSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/DS_Map.h"

namespace dstest {
namespace {

// Pins down how CDS_Map stores, orders and finds entries, with maps small enough to work out by
// hand. The low bits of a key's hash pick its bucket, and a walk with First and Next goes bucket
// by bucket, oldest entry first within each. A map built with one bucket therefore shows plain
// insertion order, while 16 buckets bring the hash into play. Keys turns a walk into text to
// compare, and AddText supplies string keys. One test works through map indices instead, and the
// last loads its map from text to get repeated keys, which Add refuses.
class DsMap : public DsTest {
protected:
    // Goes through the public walk, so the result checks order as well as content. Number keys
    // become text too: a real 2 gives "2".
    static std::vector<std::string> Keys(const CDS_Map& map) {
        std::vector<std::string> keys;
        for (const DS_MapNode* n = map.First(); n; n = map.Next(n)) {
            std::string k;
            ScriptValue_AppendText(k, n->value.key);
            keys.push_back(k);
        }
        return keys;
    }
    // The map must keep its own hold on the text, since the string made here is released as soon
    // as Add returns.
    static void AddText(CDS_Map& map, const char* key, double value) {
        ScriptValue k = MakeString(key);
        map.Add(k, ScriptValue::FromReal(value));
        k.FreePayload();
    }
};

TEST_F(DsMap, IterationFollowsBucketsThenInsertion) {
    // With one bucket the hash has no say and the walk gives a, b, c as added. With the default
    // count, a was added first yet comes last, so it sits in a later bucket than b and c.
    CDS_Map big, single(1);
    for (const char* k : {"a", "b", "c"}) {
        AddText(big, k, 0);
        AddText(single, k, 0);
    }
    EXPECT_EQ(Keys(big), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(Keys(single), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DsMap, KeysHashByKindAndCompareAtThePrecision) {
    // A number hashes by value whatever its kind; otherwise an integer 5 could not find the entry
    // stored under a real 5.
    EXPECT_EQ(DS_HashKey(ScriptValue::FromReal(5)), DS_HashKey(ScriptValue::FromInt32(5)));
    EXPECT_EQ(DS_HashKey(ScriptValue::FromReal(5)), DS_HashKey(ScriptValue::FromInt64(5)));
    EXPECT_EQ(DS_HashKey(ScriptValue::OfKind(VALUE_UNDEFINED)), 0u);
    ScriptValue nullText = ScriptValue::OfKind(VALUE_STRING);
    EXPECT_EQ(DS_HashKey(nullText), 0xFFFFFFFFu);

    CDS_Map map;
    EXPECT_TRUE(map.Add(ScriptValue::FromReal(1), ScriptValue::FromReal(10)));
    EXPECT_FALSE(map.Add(ScriptValue::FromInt32(1), ScriptValue::FromReal(20)));  // equal, same hash
    // The hash separates keys before the precision can join them: a key 1e-9 away from 1 hashes
    // differently and becomes a second entry.
    EXPECT_TRUE(map.Add(ScriptValue::FromReal(1.000000001), ScriptValue::FromReal(30)));  // other hash
    EXPECT_EQ(map.Size(), 2);
    // The refused Add changed nothing, so the value is still 10 and not 20.
    EXPECT_EQ(map.Find(ScriptValue::FromReal(1))->value.real, 10);
}

TEST_F(DsMap, SetReplacesKeyAndValueAndReplaceTellsWhetherTheKeyWasThere) {
    CDS_Map map;
    map.Add(ScriptValue::FromReal(1), ScriptValue::FromReal(10));
    ScriptValue old;
    // The third argument receives the value that was replaced, here 10.
    map.Set(ScriptValue::FromInt32(1), ScriptValue::FromReal(11), &old);
    EXPECT_EQ(old.real, 10);
    ASSERT_EQ(map.Size(), 1);
    // Set stores the new key as well, so the kind turns from real to int32 though the two keys
    // compare equal.
    EXPECT_EQ(map.First()->value.key.kind, VALUE_INT32);
    map.Set(ScriptValue::FromReal(2), ScriptValue::FromReal(12), &old);
    EXPECT_EQ(old.real, 12);  // absent: the value given
    // Replace stores the value in both cases; its result says whether the key was there before.
    // The first call adds 3 and returns false, the second finds it and returns true.
    EXPECT_FALSE(map.Replace(ScriptValue::FromReal(3), ScriptValue::FromReal(13)));
    EXPECT_TRUE(map.Replace(ScriptValue::FromReal(3), ScriptValue::FromReal(14)));
    EXPECT_EQ(map.Find(ScriptValue::FromReal(3))->value.real, 14);
    map.Delete(ScriptValue::FromReal(3));
    // Deleting an absent key does nothing: keys 1 and 2 remain.
    map.Delete(ScriptValue::FromReal(99));
    EXPECT_EQ(map.Size(), 2);
}

TEST_F(DsMap, NextAndPreviousStopAtTheEndsAndAtAbsentKeys) {
    // One bucket makes the neighbours predictable: 1, 2, 3 in the order added.
    CDS_Map map(1);
    for (double k : {1.0, 2.0, 3.0}) map.Add(ScriptValue::FromReal(k), ScriptValue::FromReal(0));
    EXPECT_EQ(map.FindFirstKey()->real, 1);
    EXPECT_EQ(map.FindLastKey()->real, 3);
    EXPECT_EQ(map.FindNextKey(ScriptValue::FromInt32(1))->real, 2);  // found by comparison alone
    EXPECT_EQ(map.FindPreviousKey(ScriptValue::FromReal(2))->real, 1);
    // Null stands for both the end of the walk and an absent key, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(map.FindNextKey(ScriptValue::FromReal(3)), nullptr);
    EXPECT_EQ(map.FindPreviousKey(ScriptValue::FromReal(1)), nullptr);
    EXPECT_EQ(map.FindNextKey(ScriptValue::FromReal(7)), nullptr);
    CDS_Map empty;
    EXPECT_EQ(empty.FindFirstKey(), nullptr);
    EXPECT_EQ(empty.FindLastKey(), nullptr);
}

// One bucket holds one chain: deleting its head, its tail or a middle entry, down to none and
// up again, keeps the rest in insertion order, the last key right and later entries at the end.
TEST_F(DsMap, DeletesAnywhereInAChainKeepItsOrderAndItsEnd) {
    CDS_Map map(1);
    auto add = [&map](double k) { map.Add(ScriptValue::FromReal(k), ScriptValue::FromReal(0)); };
    for (double k : {1.0, 2.0, 3.0, 4.0, 5.0}) add(k);
    // One change to the map and the full key order expected after it.
    struct Step {
        double key;
        bool isDelete;
        std::vector<std::string> after;
    };
    // The steps share one map, so each row starts from the state the row above left. Adding 6
    // after the tail 5 has gone shows that the chain's end moved back to 4, and adding 7 shows
    // that an emptied chain can start again.
    const Step steps[] = {
        {1, true, {"2", "3", "4", "5"}},  // the head
        {5, true, {"2", "3", "4"}},       // the tail
        {3, true, {"2", "4"}},            // the middle
        {6, false, {"2", "4", "6"}},
        {2, true, {"4", "6"}},
        {6, true, {"4"}},
        {4, true, {}},
        {7, false, {"7"}},
        {8, false, {"7", "8"}},
    };
    for (const Step& step : steps) {
        if (step.isDelete) map.Delete(ScriptValue::FromReal(step.key));
        else add(step.key);
        EXPECT_EQ(Keys(map), step.after) << step.key;
        // The forward walk does not prove the chain's end right, so the last key is checked on its
        // own; an empty map must give null.
        const ScriptValue* last = map.FindLastKey();
        if (step.after.empty()) EXPECT_EQ(last, nullptr);
        else if (last) EXPECT_EQ(std::to_string(int(last->real)), step.after.back()) << step.key;
        else ADD_FAILURE() << step.key;
    }
}

TEST_F(DsMap, CopyKeepsEveryEntryInTheDestinationsBucketOrder) {
    // The source has the default bucket count and the destination 16, so entries have to be placed
    // anew and not copied bucket for bucket.
    CDS_Map source, destination(16);
    for (int i = 0; i < 100; ++i) source.Add(ScriptValue::FromReal(i), ScriptValue::FromReal(i * 2));
    // This entry must vanish in the copy, or the size would be 101.
    AddText(destination, "old", 1);
    destination.CopyFrom(source);
    EXPECT_EQ(destination.Size(), 100);
    EXPECT_EQ(destination.BucketCount(), 16);
    uint32_t previousBucket = 0;
    for (const DS_MapNode* n = destination.First(); n; n = destination.Next(n)) {
        // With 16 buckets the bucket is hash & 15, and along the walk it may stay the same or rise
        // but not fall.
        EXPECT_GE(n->hash & 15, previousBucket);
        previousBucket = n->hash & 15;
        EXPECT_EQ(destination.Find(n->value.key)->value.real, n->value.key.real * 2);
    }
    // Copying a map onto itself must keep its entries; emptying the destination first would lose
    // them all.
    destination.CopyFrom(destination);
    EXPECT_EQ(destination.Size(), 100);
}

TEST_F(DsMap, BucketCountsOutsideTheSupportedRangeTakeTheDefault) {
    // Zero, a negative count and one past the maximum all fall back to the default.
    for (int32_t count : {0, -5, DS_MAP_MAX_BUCKETS + 1}) EXPECT_EQ(CDS_Map(count).BucketCount(), DS_MAP_BUCKETS);
    EXPECT_EQ(CDS_Map(6).BucketCount(), 6);
    // A count that is not a power of two is kept as given. The mask 5 is binary 101, so a hash of
    // 7 goes to bucket 5, 6 to 4 and 2 to 0; buckets 2 and 3 stay empty, yet all keys must be
    // found.
    CDS_Map odd(6);  // mask 5: buckets 0, 1, 4, 5
    for (int i = 0; i < 50; ++i) odd.Add(ScriptValue::FromReal(i), ScriptValue::FromReal(i));
    EXPECT_EQ(odd.Size(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(odd.Exists(ScriptValue::FromReal(i)));
}

TEST_F(DsMap, MapsFromPairsKeepTheFirstValueOfARepeatedKey) {
    // A pair with null text takes its number, otherwise its text: the first "id" gives 4, and
    // "name" gives "x" and not 0.
    const int32_t index = DS_CreateMapFromPairs({{"id", 4, nullptr}, {"id", 5, nullptr}, {"name", 0, "x"}});
    CDS_Map* map = DS_GetMap(index);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->BucketCount(), 4096);
    EXPECT_EQ(Real("ds_map_find_value", {index, "id"}), 4);
    EXPECT_EQ(Call("ds_map_find_value", {index, "name"}).Text(), "x");
    EXPECT_TRUE(DS_MapInsertReal(index, "r", 2.5));
    // False covers two cases: the key is already present, even with a value of another kind, or
    // the index names no map, as 99 below.
    EXPECT_FALSE(DS_MapInsertString(index, "r", "again"));
    EXPECT_FALSE(DS_MapInsertReal(99, "r", 1));
    DS_MapDestroy(index);
    EXPECT_EQ(DS_GetMap(index), nullptr);
}

// Past its buckets a map is looked up through an index that grows with it: every key stays
// found through several growths and scattered deletes, deleted keys are gone, and iteration keeps
// bucket-then-insertion order.
TEST_F(DsMap, ManyMoreKeysThanBucketsStayFoundInTheirOrder) {
    constexpr int kKeys = 3000;
    constexpr int kBuckets = 16;
    CDS_Map map(kBuckets);
    // Odd positions hold strings and even ones reals, so both kinds of key go through the index.
    // The test keeps its own hold on the strings because they are used again for lookups, deletes
    // and adding back.
    std::vector<ScriptValue> keys;
    for (int i = 0; i < kKeys; ++i)
        keys.push_back(i % 2 ? MakeString(("k" + std::to_string(i)).c_str()) : ScriptValue::FromReal(i * 0.25));
    // The value is the key's position in the list, which lets later checks tell which entry was
    // found.
    for (int i = 0; i < kKeys; ++i) EXPECT_TRUE(map.Add(keys[size_t(i)], ScriptValue::FromReal(i))) << i;
    for (int i = 0; i < kKeys; i += 3) map.Delete(keys[size_t(i)]);
    for (int i = 0; i < kKeys; ++i) {
        const DS_MapEntry* entry = map.Find(keys[size_t(i)]);
        if (i % 3 == 0) {
            EXPECT_EQ(entry, nullptr) << i;
        } else {
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry->value.real, i) << i;
            // A key that survived must still be refused; a missed lookup here would add a
            // duplicate with the value -1.
            EXPECT_FALSE(map.Add(keys[size_t(i)], ScriptValue::FromReal(-1))) << i;
        }
    }
    // Deleted keys come back at the end of their buckets.
    for (int i = 0; i < kKeys; i += 3) EXPECT_TRUE(map.Add(keys[size_t(i)], ScriptValue::FromReal(i))) << i;
    // Builds the expected walk without the map: 2000 survivors in their first order, then the 1000
    // keys added back. The stable sort by bucket keeps that order among keys of the same bucket.
    std::vector<int> expected;
    for (int i = 0; i < kKeys; ++i)
        if (i % 3) expected.push_back(i);
    for (int i = 0; i < kKeys; i += 3) expected.push_back(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return (DS_HashKey(keys[size_t(a)]) & (kBuckets - 1)) < (DS_HashKey(keys[size_t(b)]) & (kBuckets - 1));
    });
    std::vector<int> order;
    for (const DS_MapNode* n = map.First(); n; n = map.Next(n)) order.push_back(int(n->value.value.real));
    EXPECT_EQ(order, expected);
    EXPECT_EQ(map.Size(), kKeys);
    for (ScriptValue& key : keys) key.FreePayload();
}

// The older pair text takes a repeated key as it stands. Through the index, the key finds its
// first entry still, whatever was deleted around it (each delete renumbers an indexed node).
TEST_F(DsMap, ARepeatedKeyFindsItsEarliestEntryThroughTheIndex) {
    constexpr int kEntries = 60;
    // Writes bytes as two-digit hex. Reversed starts from the last byte, which puts the high byte
    // of a little-endian double first.
    auto hex = [](const void* bytes, size_t length, bool reversed) {
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", static_cast<const uint8_t*>(bytes)[reversed ? length - 1 - i : i]);
            text += pair;
        }
        return text;
    };
    std::string text;
    for (int i = 0; i < kEntries; ++i) {
        const std::string key = i % 10 == 0 ? "a" : "k" + std::to_string(i);
        const double value = i;
        // Entry 1, for example, becomes 1:6B31:3FF0000000000000, the bytes of "k1" and then the
        // double 1.0.
        text += (i ? "," : "") + std::string("1:") + hex(key.data(), key.size(), false) + ":" + hex(&value, 8, true);
    }
    CDS_Map map(1);
    ASSERT_TRUE(map.ReadFromText(text.c_str()));
    // Reading must keep all six entries named "a", at positions 0, 10 and so on to 50.
    ASSERT_EQ(map.Size(), kEntries);
    ScriptValue a = MakeString("a");
    for (int first = 0; first < kEntries; first += 10) {
        const DS_MapEntry* entry = map.Find(a);
        ASSERT_NE(entry, nullptr) << first;
        EXPECT_EQ(entry->value.real, first);
        // Delete removes one entry, the earliest, so the next round must find the "a" ten
        // positions further on.
        map.Delete(a);
        // Takes out five odd neighbours; in the first round these are k1, k3, k5, k7 and k9.
        for (int i = first + 1; i < first + 10; i += 2) {
            ScriptValue k = MakeString(("k" + std::to_string(i)).c_str());
            map.Delete(k);
            k.FreePayload();
        }
        AddText(map, ("k" + std::to_string(first + 1)).c_str(), -(first + 1));  // back, numbered anew
    }
    EXPECT_EQ(map.Find(a), nullptr);
    // Gone are six "a" entries and six rounds of five neighbours; six keys came back, which leaves
    // 30.
    EXPECT_EQ(map.Size(), kEntries - 6 - 30 + 6);
    for (int i = 1; i < kEntries; ++i) {
        // Skips the keys that stayed deleted. Left are even ones such as k2 with the value 2, and
        // those ending in 1, such as k31, which came back with -31.
        if (i % 10 == 0 || (i % 2 && i % 10 != 1)) continue;
        ScriptValue k = MakeString(("k" + std::to_string(i)).c_str());
        const DS_MapEntry* entry = map.Find(k);
        EXPECT_TRUE(entry && entry->value.real == (i % 2 ? -i : i)) << i;
        k.FreePayload();
    }
    a.FreePayload();
}

}  // namespace
}  // namespace dstest
