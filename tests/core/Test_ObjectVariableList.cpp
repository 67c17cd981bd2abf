/*
 * Exercises a table of script values whose nodes are keyed by id, name or value, checking lookup,
 * removal, copying and the saved form. Nodes hang in 64 buckets, newest first, and a table that
 * grows large also gets a lookup index that must not change what is found or in which order nodes
 * are listed. The services, options and error state the table consults are global, so the fixture
 * resets them around each test, and a test installs its own id-to-name functions before it saves
 * or loads. The small tests look at the chains directly, while the large ones compare the table
 * with a separately kept model of the order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/Test_RecordBytes.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Object_Services.h"
#include "core/Object_VariableList.h"
#include "image/Image_OptionsChunk.h"
#include "image/Image_Reader.h"

namespace {

// Catches the console's messages for the length of a test.
class ConsoleCapture {
public:
    // The body runs once stream_ is constructed, and the destructor body runs before stream_ is
    // destroyed, so the global does not point at a dead stream. Nested captures have to end in
    // reverse order for the first console to come back.
    ConsoleCapture() : saved_(g_pDebugConsole) { g_pDebugConsole = &stream_; }
    ~ConsoleCapture() { g_pDebugConsole = saved_; }
    std::string Text() const { return stream_.Text(); }

private:
    tagIConsole* saved_;
    TErrStreamConsole stream_;
};

// The game's name table: "alpha" is 100000, "beta" 100001, "gamma" 100002.
const char* const kGameNames[] = {"alpha", "beta", "gamma"};

// Ids on either side of the three names fall through to the placeholder: 99999 gives k = -1 and
// 100003 gives k = 3.
const char* NameOfId(int32_t id) {
    const int32_t k = id - 100000;
    return k >= 0 && k < 3 ? kGameNames[k] : "<unknown variable>";
}

// With knowsBeta false, "beta" matches at k = 1 but is passed over, so the search ends at -1 as
// for a name the game does not have. This lets a save be loaded by a game that has lost one
// variable.
int32_t FindName(const char* name, bool knowsBeta) {
    for (int32_t k = 0; k < 3; ++k)
        if (std::strcmp(kGameNames[k], name) == 0 && (knowsBeta || k != 1)) return 100000 + k;
    return -1;
}

class VariableListTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a test independent of what ran before it and leaves no
    // installed service or option behind for the next one.
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        VariableList_ResetState();
        ObjectServices_Reset();
        Runtime_Error_Reset();
        Option_Reset();
    }

    // Reads an options chunk whose bits ask for the marker, as the image's second pass would.
    static void AskForTheUnsetMarker() {
        std::vector<uint8_t> body(64, 0);
        const uint32_t words[] = {0x80000000u, 2, kOptionUnsetReadsMarker};
        // Writes the words low byte first whatever the host's byte order, so 0x80000000 becomes 00
        // 00 00 80. The three words fill 12 bytes and the other 52 stay zero.
        for (size_t i = 0; i < std::size(words); ++i)
            for (size_t b = 0; b < 4; ++b) body[4 * i + b] = uint8_t(words[i] >> (8 * b));
        ImageFault fault;
        // A failed ASSERT here returns only from this helper; the calling test carries on.
        ASSERT_TRUE(Option_Load(ImageReader(body.data(), uint32_t(body.size()), fault), 15, false));
    }

    static void UseGame(bool knowsBeta) {
        // Starting from the defaults keeps the services that these tests do not replace.
        ObjectServices services = ObjectServices_Defaults();
        services.nameOfId = NameOfId;
        // Neither lambda captures, so both convert to one plain function pointer type, which the
        // conditional needs. Capturing knowsBeta would stop it compiling, hence the two
        // spelled-out variants.
        services.findGlobalName = knowsBeta ? [](const char* n) { return FindName(n, true); }
                                            : [](const char* n) { return FindName(n, false); };
        ObjectServices_Install(services);
    }

    // An absent id also reads successfully as 0.0 unless the options ask for the marker, so a zero
    // from here does not show that the id exists; tests use HasId for that.
    static double Read(const CVariableList& table, int32_t id, int32_t index = ARRAY_INDEX_NONE) {
        ScopedValue out;
        EXPECT_TRUE(table.GetById(id, index, *out));
        return out->real;
    }

    // Ignores whether the read succeeded and turns null text into an empty string. The text is
    // copied into the result before the scoped value goes away.
    static std::string ReadText(const CVariableList& table, int32_t id) {
        ScopedValue out;
        table.GetById(id, ARRAY_INDEX_NONE, *out);
        const char* text = out->GetText();
        return text ? text : "";
    }

    static std::vector<uint8_t> Saved(const CVariableList& table) {
        qxtest::RecordBytes writer;
        table.Serialise(writer);
        return writer.bytes;
    }
};

TEST_F(VariableListTest, AbsentIdReadsAsZeroOrAsTheMarkerWhenTheOptionsAskForIt) {
    CVariableList table;
    ScopedValue out;
    // A leftover string makes the read prove that it replaces the kind as well as the number.
    out->SetString("old");
    EXPECT_TRUE(table.GetById(100004, ARRAY_INDEX_NONE, *out));
    EXPECT_EQ(out->kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(out->real, 0.0);

    AskForTheUnsetMarker();
    EXPECT_FALSE(table.GetById(100004, ARRAY_INDEX_NONE, *out));
    EXPECT_EQ(out->real, 12345678.9);
    // Reading an absent id must not create a node for it.
    EXPECT_FALSE(table.HasId(100004));
}

TEST_F(VariableListTest, SetAndGetByIdWithWholeValuesAndElements) {
    CVariableList table;
    EXPECT_TRUE(table.SetById(100001, ARRAY_INDEX_NONE, ScriptValue::FromReal(4.5)));
    // An element index is row times stride plus column, so this writes row 1, column 2. Setting an
    // element of an absent id creates its node, which is why the count below is 2.
    EXPECT_TRUE(table.SetById(100002, 1 * ARRAY_ROW_STRIDE + 2, ScriptValue::FromReal(7.0)));
    EXPECT_TRUE(table.HasId(100001));
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(Read(table, 100001), 4.5);
    EXPECT_EQ(Read(table, 100002, 1 * ARRAY_ROW_STRIDE + 2), 7.0);

    // An element index out of range fails both ways and says where.
    EXPECT_FALSE(table.SetById(100002, -1, ScriptValue::FromReal(1.0)));
    ScopedValue out;
    // Only row 1 of this variable was written, so row 5 lies outside it.
    EXPECT_FALSE(table.GetById(100002, 5 * ARRAY_ROW_STRIDE, *out));
    EXPECT_TRUE(g_ArrayBoundsRecord.outOfRange);
    EXPECT_TRUE(table.GetById(100001, ARRAY_INDEX_NONE, *out));
    EXPECT_FALSE(g_ArrayBoundsRecord.outOfRange);  // cleared by the next access
}

TEST_F(VariableListTest, NamesHashByCrc32IntoTheirBucket) {
    CVariableList table;
    VariableListNode* node = VariableList_NewNameNode("abc");
    table.Link(node);
    // This is the CRC-32 register without the customary final inversion: the usual value for "abc"
    // is 0x352441C2, and its complement is 0xCADBBE3D. The low six bits, 0x3D, give bucket 61.
    EXPECT_EQ(uint32_t(node->hash), 0xCADBBE3Du);
    EXPECT_EQ(CVariableList::BucketOf(node->hash), 61);
    EXPECT_EQ(table.m_buckets[61], node);
    EXPECT_EQ(table.FindByName("abc"), node);
    EXPECT_EQ(table.FindByName("ABC"), nullptr);
    EXPECT_EQ(table.FindByName("ab"), nullptr);
    EXPECT_EQ(node->value.kind, uint32_t(VALUE_REAL));

    // An id whose number equals the name's hash is not the name.
    table.SetById(int32_t(0xCADBBE3Du), ARRAY_INDEX_NONE, ScriptValue::FromReal(1.0));
    // An id is its own hash, so the new node sits ahead of this one in bucket 61. The search must
    // compare the kind of key as well as the hash to get past it.
    EXPECT_EQ(table.FindByName("abc"), node);
}

TEST_F(VariableListTest, RemovingANodeInsideAChainKeepsTheOthersFindable) {
    CVariableList table;
    // Steps of 64 leave the low six bits alone, so all four ids land in bucket 33. The chain then
    // runs 100193, 100129, 100065, 100001.
    const int32_t ids[] = {100001, 100001 + 64, 100001 + 128, 100001 + 192};  // one bucket
    for (int32_t id : ids) table.SetById(id, ARRAY_INDEX_NONE, ScriptValue::FromReal(double(id)));
    ASSERT_EQ(table.m_buckets[CVariableList::BucketOf(ids[3])], table.FindById(ids[3]));  // newest first

    // The order covers the three unlink cases: 100065 from the middle of the chain, 100193 from
    // its head and 100001 from its tail. Only 100129 is left.
    for (int32_t removed : {ids[1], ids[3], ids[0]}) {
        const int32_t before = table.Count();
        table.Remove(table.FindById(removed));
        EXPECT_EQ(table.Count(), before - 1);
        EXPECT_FALSE(table.HasId(removed));
    }
    EXPECT_EQ(Read(table, ids[2]), double(ids[2]));

    // A node of another table is not this table's to unlink.
    CVariableList other;
    other.SetById(ids[0], ARRAY_INDEX_NONE, ScriptValue::FromReal(1.0));
    table.Remove(other.FindById(ids[0]));
    EXPECT_EQ(table.Count(), 1);
    EXPECT_TRUE(other.HasId(ids[0]));
}

TEST_F(VariableListTest, FreedNodesAreReused) {
    CVariableList table;
    table.SetById(100001, ARRAY_INDEX_NONE, ScriptValue::FromReal(1.0));
    VariableListNode* node = table.FindById(100001);
    table.Remove(node);
    // Getting the same address back shows that the removed node was kept for reuse and handed out
    // by the next allocation.
    EXPECT_EQ(VariableList_NewNameNode("again"), node);
    // This node was not linked into a table, so no table will release it and the test must.
    VariableList_FreeNode(node);
}

TEST_F(VariableListTest, ValueKeysUseTheValueHashAndTheComparisonEpsilon) {
    CVariableList table;
    ScopedValue name;
    name->SetString("key");
    table.Link(VariableList_NewValueNode(ScriptValue::FromReal(3.0)));
    table.Link(VariableList_NewValueNode(*name));

    // The probe differs by less than the default epsilon, so it counts as equal and must also hash
    // like 3.0 to reach the right bucket.
    EXPECT_NE(table.FindByValue(ScriptValue::FromReal(3.0 + 1e-12)), nullptr);
    EXPECT_EQ(table.FindByValue(ScriptValue::FromReal(3.5)), nullptr);  // same hash, not equal
    ScopedValue probe;
    probe->SetString("key");
    // The probe has its own string object, so the match comes from the text and not from a shared
    // pointer.
    EXPECT_NE(table.FindByValue(*probe), nullptr);
    EXPECT_EQ(name->str->refCount, 2);  // the key holds its own reference

    ObjectServices services = ObjectServices_Defaults();
    services.compareEpsilon = [] { return 0.0; };
    ObjectServices_Install(services);
    // The node is unchanged and only the service differs, which shows that the epsilon is asked
    // for at lookup time and not fixed when the key is made.
    EXPECT_EQ(table.FindByValue(ScriptValue::FromReal(3.0 + 1e-12)), nullptr);
}

TEST_F(VariableListTest, CopyFromGivesTheSameLookupsWithChainsReversed) {
    CVariableList source;
    source.SetById(100001, ARRAY_INDEX_NONE, ScriptValue::FromReal(1.0));
    source.SetById(100001 + 64, ARRAY_INDEX_NONE, ScriptValue::FromReal(2.0));
    ScopedValue text;
    text->SetString("shared");
    source.SetById(100002, ARRAY_INDEX_NONE, *text);
    source.Link(VariableList_NewNameNode("named"));

    CVariableList copy;
    copy.SetById(100009, ARRAY_INDEX_NONE, ScriptValue::FromReal(9.0));  // replaced by the copy
    copy.CopyFrom(source);
    EXPECT_EQ(copy.Count(), source.Count());
    EXPECT_FALSE(copy.HasId(100009));
    EXPECT_EQ(Read(copy, 100001), 1.0);
    EXPECT_EQ(Read(copy, 100001 + 64), 2.0);
    EXPECT_EQ(ReadText(copy, 100002), "shared");
    EXPECT_NE(copy.FindByName("named"), nullptr);
    // In the source, 100065 heads bucket 33 in front of 100001. Copying walks from the head and
    // links each node at the front, so 100001 ends up first in the copy.
    EXPECT_EQ(copy.m_buckets[CVariableList::BucketOf(100001)], copy.FindById(100001));

    source.Clear();
    // The copied value must hold the string by itself, since the source has just dropped its
    // nodes.
    EXPECT_EQ(ReadText(copy, 100002), "shared");
    // Copying replaces the old contents, so a self-copy that cleared first would lose everything.
    // The four nodes are the three ids and "named".
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.Count(), 4);
}

TEST_F(VariableListTest, SaveAndLoadKeepKnownNamesAndWarnAboutTheOthers) {
    UseGame(true);
    CVariableList saved;
    ScopedValue text;
    text->SetString("hello");
    saved.SetById(100000, ARRAY_INDEX_NONE, *text);
    saved.SetById(100001, ARRAY_INDEX_NONE, ScriptValue::FromReal(2.0));
    saved.SetById(100002, 2 * ARRAY_ROW_STRIDE + 1, ScriptValue::FromReal(5.0));
    saved.Link(VariableList_NewNameNode("not saved"));  // no id: left out of the record
    std::vector<uint8_t> bytes = Saved(saved);

    // Switching games between saving and loading puts "beta" in the record while the loader can no
    // longer find it.
    UseGame(false);
    CVariableList loaded;
    loaded.SetById(100000, ARRAY_INDEX_NONE, ScriptValue::FromReal(99.0));  // replaced by the load
    qxtest::RecordBytes reader(bytes);
    ConsoleCapture console;
    ASSERT_TRUE(loaded.Deserialise(reader));
    // The value of the unknown "beta" must still be consumed. "gamma" follows it in the record,
    // bucket 34 after bucket 33, and would otherwise be read from the wrong position.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_NE(console.Text().find("WARNING: Load game failed to find variable \"beta\"\n"), std::string::npos);
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(ReadText(loaded, 100000), "hello");
    EXPECT_FALSE(loaded.HasId(100001));
    EXPECT_EQ(Read(loaded, 100002, 2 * ARRAY_ROW_STRIDE + 1), 5.0);
}

TEST_F(VariableListTest, DamagedRecordsFailWithoutReadingPastTheirEnd) {
    UseGame(true);
    CVariableList source;
    source.SetById(100000, ARRAY_INDEX_NONE, ScriptValue::FromReal(1.0));
    source.SetById(100001, ARRAY_INDEX_NONE, ScriptValue::FromReal(2.0));
    const std::vector<uint8_t> good = Saved(source);

    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> b = good;
        // The count is the first four bytes of the record, so overwriting them leaves the entries
        // intact and makes the count alone wrong.
        std::memcpy(b.data(), &count, 4);
        return b;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                                                      // no count
        withCount(-1),                                           // negative count
        withCount(0x7FFFFFFF),                                   // more entries than bytes
        withCount(3),                                            // one entry short
        std::vector<uint8_t>(good.begin(), good.end() - 3),      // value cut off
        std::vector<uint8_t>(good.begin(), good.begin() + 6),    // name cut off
    };
    for (size_t k = 0; k < damaged.size(); ++k) {
        CVariableList table;
        qxtest::RecordBytes reader(damaged[k]);
        EXPECT_FALSE(table.Deserialise(reader)) << "case " << k;
        // A failed load may leave the entries read before the failure. With a count of 3, both
        // good entries can be in the table when the third turns out to be missing, so only an
        // upper bound is checked.
        EXPECT_LE(table.Count(), 2) << "case " << k;
    }

    // A count the remaining bytes cannot hold is refused before any entry is read.
    CVariableList table;
    qxtest::RecordBytes reader(withCount(0x7FFFFFFF));
    EXPECT_FALSE(table.Deserialise(reader));
    EXPECT_EQ(table.Count(), 0);
    // Only the four count bytes were consumed.
    EXPECT_EQ(reader.Remaining(), good.size() - 4);
}

// ---- tables of many nodes ----

// A table grown far past the point where its lookup index takes over, beside a model of the
// order the 64 buckets give: bucket by bucket, each from the newest node to the oldest.
class LargeVariableListTest : public VariableListTest {
protected:
    struct Linked {
        VariableListNode* node;
        int32_t bucket;
        int64_t sequence;
    };

    // Table and model must change together: a node linked directly would appear in TableOrder but
    // not in ModelOrder.
    void LinkTracked(CVariableList& table, VariableListNode* node) {
        table.Link(node);
        linked.push_back({node, CVariableList::BucketOf(node->hash), sequence++});
    }
    void RemoveTracked(CVariableList& table, VariableListNode* node) {
        // The node has to be tracked, because erasing the end iterator is undefined. Its entry
        // must go too, since a removed node's address can be handed out again and would then match
        // two entries.
        linked.erase(std::find_if(linked.begin(), linked.end(), [node](const Linked& l) { return l.node == node; }));
        table.Remove(node);
    }
    std::vector<VariableListNode*> ModelOrder() const {
        std::vector<Linked> sorted = linked;
        // Sequence numbers are unique, so no two entries tie and the sort has one possible result.
        // Bucket 5 with sequences 2 and 9 and bucket 3 with sequence 4 come out as 4, 9, 2.
        std::sort(sorted.begin(), sorted.end(), [](const Linked& a, const Linked& b) {
            return a.bucket != b.bucket ? a.bucket < b.bucket : a.sequence > b.sequence;
        });
        std::vector<VariableListNode*> order;
        for (const Linked& l : sorted) order.push_back(l.node);
        return order;
    }
    static std::vector<VariableListNode*> TableOrder(const CVariableList& table) {
        std::vector<VariableListNode*> order;
        // The const_cast only lets the addresses be compared with the model's; nothing is modified
        // through them.
        table.ForEachNode([&order](const VariableListNode& node) { order.push_back(const_cast<VariableListNode*>(&node)); });
        return order;
    }
    // Names "n<k>", as a shuffled stream so the buckets fill in no particular order.
    static std::vector<int32_t> Shuffled(int32_t count) {
        std::vector<int32_t> keys(size_t(count), 0);
        for (int32_t k = 0; k < count; ++k) keys[size_t(k)] = k;
        // The fixed seed repeats the same order on each run with a given standard library. Each
        // key from 0 to count - 1 still occurs exactly once, so the names made from them are
        // distinct.
        std::shuffle(keys.begin(), keys.end(), std::mt19937(89));
        return keys;
    }
    static std::string NameOf(int32_t k) { return "n" + std::to_string(k); }

    std::vector<Linked> linked;
    int64_t sequence = 0;
};

// The game's names for the saved form of a large table: "v<k>" is 100000 + k.
const char* LargeNameOfId(int32_t id) {
    static std::vector<std::string> names;
    // The whole list is built on the first call, before a pointer is returned. Growing it later
    // could move the strings and invalidate pointers already given out.
    if (names.empty())
        for (int32_t k = 0; k < 20000; ++k) names.push_back("v" + std::to_string(k));
    const int32_t k = id - 100000;
    return k >= 0 && k < int32_t(names.size()) ? names[size_t(k)].c_str() : "<unknown variable>";
}

// The inverse of LargeNameOfId: "v512" gives 100512. The placeholder begins with '<' and so counts
// as unknown.
int32_t LargeFindName(const char* name) { return name[0] == 'v' ? 100000 + std::atoi(name + 1) : -1; }

TEST_F(LargeVariableListTest, OrderAndSavedFormStayThoseOfTheBucketsAsTheTableGrows) {
    ObjectServices services = ObjectServices_Defaults();
    services.nameOfId = LargeNameOfId;
    services.findGlobalName = LargeFindName;
    ObjectServices_Install(services);
    CVariableList table;
    ScopedValue text;
    text->SetString("held");
    int32_t indexSize = 0, rebuilds = 0;
    for (int32_t k : Shuffled(12000)) {
        // Of the 12000 keys, the 4000 multiples of three become name nodes that share one string,
        // and the other 8000 become id nodes.
        if (k % 3 == 0) {
            VariableListNode* node = VariableList_NewNameNode(NameOf(k).c_str());
            node->value.Assign(*text);
            LinkTracked(table, node);
        } else {
            table.SetById(100000 + k, ARRAY_INDEX_NONE, ScriptValue::FromReal(k));
            // SetById makes the node itself, so its address is looked up afterwards for the model.
            // The id serves directly as the hash.
            linked.push_back({table.FindById(100000 + k), CVariableList::BucketOf(100000 + k), sequence++});
        }
        if (table.IndexSize() != indexSize) ++rebuilds, indexSize = table.IndexSize();
        // The keys are shuffled, so these 12 checks fall at scattered sizes during growth and not
        // at regular intervals.
        if (k % 1000 == 0) ASSERT_EQ(TableOrder(table), ModelOrder()) << table.Count();
    }
    EXPECT_GE(table.IndexSize(), table.Count());
    // Counts each change of index size, including its first appearance. So few over 12000
    // additions mean that the index grows in large jumps and is not rebuilt at nearly each
    // addition.
    EXPECT_LE(rebuilds, 6);
    EXPECT_EQ(TableOrder(table), ModelOrder());
    // One reference is the test's own and one belongs to each of the 4000 name nodes, so a rebuild
    // must neither copy nor drop values.
    EXPECT_EQ(text->str->refCount, 1 + 4000);
    for (int32_t k : {0, 1, 2, 511, 512, 11999}) {
        if (k % 3 == 0) {
            ASSERT_NE(table.FindByName(NameOf(k).c_str()), nullptr) << k;
        } else {
            EXPECT_EQ(Read(table, 100000 + k), k);
        }
    }

    // The saved form lists the id-keyed nodes in that same order.
    qxtest::RecordBytes expected;
    // The record opens with the number of entries that follow, which counts the id nodes alone.
    expected.WriteS32(8000);
    for (VariableListNode* node : ModelOrder()) {
        if (node->key.kind != VALUE_INT32) continue;
        expected.WriteString(LargeNameOfId(node->key.i32));
        node->value.WriteToBuffer(expected);
    }
    const std::vector<uint8_t> bytes = Saved(table);
    EXPECT_EQ(bytes, expected.bytes);
    CVariableList loaded;
    qxtest::RecordBytes reader(bytes);
    ASSERT_TRUE(loaded.Deserialise(reader));
    EXPECT_EQ(loaded.Count(), 8000);
    EXPECT_GT(loaded.IndexSize(), 0);
    for (int32_t k = 1; k < 12000; k += 3) ASSERT_EQ(Read(loaded, 100000 + k), k);

    table.Clear();
    EXPECT_EQ(table.IndexSize(), 0);
    // Only the test's own reference remains, so clearing released the value of each node.
    EXPECT_EQ(text->str->refCount, 1);
}

TEST_F(LargeVariableListTest, RemovalsDuringAndAfterGrowthKeepEveryOtherNodeInPlace) {
    CVariableList table;
    ScopedValue text;
    text->SetString("held");
    std::vector<int32_t> live;
    int32_t added = 0;
    // Every third addition removes an earlier node, so removals fall before, across and after
    // each rebuild of the index.
    for (int32_t k : Shuffled(6000)) {
        VariableListNode* node = VariableList_NewNameNode(NameOf(k).c_str());
        node->value.Assign(*text);
        LinkTracked(table, node);
        live.push_back(k);
        if (++added % 3 == 0) {
            // Taking the middle of the live list mixes the ages of the removed nodes, so they do
            // not all come from the newest end.
            const size_t victim = live.size() / 2;
            RemoveTracked(table, table.FindByName(NameOf(live[victim]).c_str()));
            live.erase(live.begin() + std::ptrdiff_t(victim));
        }
    }
    EXPECT_GT(table.IndexSize(), 0);
    for (size_t k = 0; k < live.size(); k += 2) {
        RemoveTracked(table, table.FindByName(NameOf(live[k]).c_str()));
    }
    // Even positions number half the size rounded up: 5 entries would lose positions 0, 2 and 4.
    // Here 6000 additions less 2000 removals leave 4000, and this pass halves them to 2000.
    const int32_t expectedCount = int32_t(live.size() - (live.size() + 1) / 2);
    EXPECT_EQ(table.Count(), expectedCount);
    EXPECT_EQ(text->str->refCount, 1 + expectedCount);
    EXPECT_EQ(TableOrder(table), ModelOrder());
    for (size_t k = 0; k < live.size(); ++k) {
        VariableListNode* found = table.FindByName(NameOf(live[k]).c_str());
        ASSERT_EQ(found != nullptr, k % 2 == 1) << live[k];
    }
    // A node of another table stays where it is.
    CVariableList other;
    // The name at position 1 is still in the first table. Removal must therefore go by the node
    // itself, because removing by name would drop the table's own node.
    other.Link(VariableList_NewNameNode(NameOf(live[1]).c_str()));
    table.Remove(other.FindByName(NameOf(live[1]).c_str()));
    EXPECT_EQ(table.Count(), expectedCount);
    EXPECT_EQ(other.Count(), 1);
}

TEST_F(LargeVariableListTest, ANameLinkedTwiceFindsTheNewerNodeAcrossGrowth) {
    CVariableList table;
    VariableListNode* older = VariableList_NewNameNode("dup");
    table.Link(older);
    // Separates the two equal names with other nodes, and the later additions make the index grow
    // with both present.
    for (int32_t k = 0; k < 100; ++k) table.Link(VariableList_NewNameNode(NameOf(k).c_str()));
    VariableListNode* newer = VariableList_NewNameNode("dup");
    table.Link(newer);
    for (int32_t k = 100; k < 5000; ++k) table.Link(VariableList_NewNameNode(NameOf(k).c_str()));
    ASSERT_GT(table.IndexSize(), 0);
    // A rebuild must keep the newest-first preference among equal keys, or the older node would
    // start to answer.
    EXPECT_EQ(table.FindByName("dup"), newer);
    table.Remove(newer);
    // Removing the newer node must uncover the older one, so the index cannot treat equal names as
    // a single entry.
    EXPECT_EQ(table.FindByName("dup"), older);
    // Value keys and ids find their nodes through the index as well.
    table.Link(VariableList_NewValueNode(ScriptValue::FromReal(3.0)));
    EXPECT_NE(table.FindByValue(ScriptValue::FromReal(3.0 + 1e-12)), nullptr);
    table.SetById(100007, ARRAY_INDEX_NONE, ScriptValue::FromReal(7));
    EXPECT_EQ(Read(table, 100007), 7);
}

}  // namespace
