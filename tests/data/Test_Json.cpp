// JSON text to and from ds maps and lists: json_encode, json_decode and the conversions under them.
#include <cmath>

#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/Function_Data_Structures.h"
#include "data/Function_File.h"
#include "data/Json_Convert.h"
#include "data/Test_FunctionSupport.h"

namespace {
// Checks how JSON text becomes ds maps and lists and how they turn back into text, through the
// builtins and through Json_DecodeToMap directly. A nested structure sits in a ScriptValue as a
// real holding its index, with the kind overwritten by VALUE_MARK_MAP or VALUE_MARK_LIST; Marked
// builds such a value and NestedIndex unpacks it. Tests walk from the index that Decode returns to
// the leaves with Member, NestedIndex and TextOf. The structures live in the global g_DS, which
// the fixture resets around each test, so an index means nothing beyond the test that made it.
ScriptValue Marked(int32_t index, uint32_t mark) {
    ScriptValue v = ScriptValue::FromReal(index);
    v.kind = mark;
    return v;
}

class Json : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        DS_ResetState();
        File_RegisterFunctions();
    }
    // Undoes SetUp in reverse, with the base fixture last.
    void TearDown() override {
        File_ResetState();
        DS_ResetState();
        BuiltinTest::TearDown();
    }

    // The value under a string key of map `index`; null when the map or key is missing.
    static const ScriptValue* Member(int32_t index, const char* key) {
        CDS_Map* map = DS_GetMap(index);
        if (!map) return nullptr;
        ScopedValue k;
        k->InitString(key);
        const DS_MapEntry* entry = map->Find(*k);
        // Points into the map's own entry, so read it before the map is changed or cleared.
        return entry ? &entry->value : nullptr;
    }
    // Null or a value of another kind gives a marker text, so a failed lookup shows up as a
    // mismatch instead of a crash.
    static std::string TextOf(const ScriptValue* v) {
        if (!v || v->Kind() != VALUE_STRING || !v->GetText()) return "<not a string>";
        return v->GetText();
    }
    // The index a value marked as a nested structure of `mark` names; -1 otherwise.
    static int32_t NestedIndex(const ScriptValue* v, uint32_t mark) {
        // The null check lets the result of Member go straight in: an absent key yields -1, which
        // the callers' ASSERT_GE(list, 0) catches.
        return (v && v->kind == mark) ? int32_t(v->real) : -1;
    }
    // Only the key has to be a string; the value may be of any kind, nested marks included.
    static void AddString(CDS_Map& map, const char* key, const ScriptValue& value) {
        ScopedValue k;
        k->InitString(key);
        map.Add(*k, value);
    }
    int32_t Decode(const Arg& text) {
        Result r;
        Call(r, "json_decode", {text});
        return int32_t(r.Real());
    }
    std::string Encode(int32_t map) { return CallText("json_encode", {map}); }
};

TEST_F(Json, DecodeGivesMapsOfRealsStringsAndNestedStructures) {
    int32_t m = Decode("{ \"a\": 1, \"b\": \"x\", \"t\": true, \"f\": false, \"n\": null,"
                       " \"list\": [1, null, {\"k\": 2.5}], \"obj\": {\"deep\": [\"s\"]} }");
    ASSERT_GE(m, 0);
    EXPECT_EQ(Member(m, "a")->kind, VALUE_REAL);
    EXPECT_EQ(Member(m, "a")->real, 1);
    EXPECT_EQ(TextOf(Member(m, "b")), "x");
    EXPECT_EQ(Member(m, "t")->kind, VALUE_REAL) << "true arrives as the real 1, not a bool";
    EXPECT_EQ(Member(m, "t")->real, 1);
    EXPECT_EQ(Member(m, "f")->real, 0);
    EXPECT_EQ(Member(m, "n"), nullptr) << "a null member is left out";

    int32_t list = NestedIndex(Member(m, "list"), VALUE_MARK_LIST);
    ASSERT_GE(list, 0);
    CDS_List* l = g_DS.lists.Get(list);
    // The null element keeps its place, so the size is 3 and the nested map stays at index 2; a
    // null member of an object is dropped instead.
    ASSERT_EQ(l->Size(), 3);
    EXPECT_EQ(l->GetItem(0)->real, 1);
    EXPECT_EQ(l->GetItem(1)->kind, VALUE_REAL) << "a null element is the real 0";
    EXPECT_EQ(l->GetItem(1)->real, 0);
    int32_t inner = NestedIndex(l->GetItem(2), VALUE_MARK_MAP);
    EXPECT_EQ(Member(inner, "k")->real, 2.5);
    int32_t deep = NestedIndex(Member(NestedIndex(Member(m, "obj"), VALUE_MARK_MAP), "deep"), VALUE_MARK_LIST);
    EXPECT_EQ(TextOf(g_DS.lists.Get(deep)->GetItem(0)), "s");
}

TEST_F(Json, DecodeWrapsEverythingElseAsTheDefaultMember) {
    int32_t array = Decode(" [1,2] ");
    int32_t list = NestedIndex(Member(array, "default"), VALUE_MARK_LIST);
    ASSERT_GE(list, 0);
    EXPECT_EQ(g_DS.lists.Get(list)->Size(), 2);
    EXPECT_EQ(g_DS.lists.Get(list)->GetItem(1)->real, 2);

    EXPECT_EQ(TextOf(Member(Decode("hello"), "default")), "hello");
    EXPECT_EQ(TextOf(Member(Decode(""), "default")), "");
    EXPECT_EQ(TextOf(Member(Decode("tab\\tbed"), "default")), "tab\tbed") << "read as the body of a JSON string";
    EXPECT_EQ(TextOf(Member(Decode("{not json}"), "default")), "{not json}");
    // Opens like an array but never closes, so it falls back to being kept as plain text.
    EXPECT_EQ(TextOf(Member(Decode("[1, 2"), "default")), "[1, 2") << "not an array after all";
    EXPECT_EQ(TextOf(Member(Decode(3), "default")), "3.00");
    // -0.125 is exact in binary and so a true tie at two decimals: it goes away from zero to
    // -0.13, where rounding half to even would give -0.12.
    EXPECT_EQ(TextOf(Member(Decode(-0.125), "default")), "-0.13");
    EXPECT_EQ(TextOf(Member(Decode(1e40), "default")), "1" + std::string(40, '0') + ".00")
        << "numbers of any size keep their whole text";
}

// Pasted unchecked between the quotes of { "default": "..." }, the first text would read {
// "default": "x", "evil": "y" } and gain a second member. Such texts must give -1, and the pool
// counts show that no half-built structure stays behind.
TEST_F(Json, TextCannotAddMembersOfItsOwn) {
    const int32_t before = g_DS.maps.count;
    for (const char* text : {"x\", \"evil\": \"y", "[1], \"evil\": [2]", "say \"hi\"", "{\"a\": } , \"evil\": 1}",
                             "bad\\q"}) {
        EXPECT_EQ(Decode(text), -1) << text;
    }
    EXPECT_EQ(g_DS.maps.count, before) << "no map was made for any of them";
    EXPECT_EQ(g_DS.lists.count, 0);

    // Nesting deeper than the reader takes is refused, not followed.
    std::string deep = std::string(200, '[') + std::string(200, ']');
    // The brackets balance, so depth alone is the reason for -1; the text is not kept as a
    // "default" string either.
    EXPECT_EQ(Decode(deep), -1);
}

TEST_F(Json, EncodeWritesTheSpacedFormWithSixDecimalDoubles) {
    int32_t m = DS_CreateMap();
    CDS_Map& map = *DS_GetMap(m);
    map.Add(ScriptValue::FromReal(1.7), ScriptValue::FromReal(2));
    // A real key is cut to its whole part, 1.7 to "1", not rounded to "2".
    EXPECT_EQ(Encode(m), "{ \"1\": 2.000000 }");

    // The reference `map` is used again after each clear, so this relies on the map being emptied
    // in place under the same index.
    DS_MapClear(m);
    AddString(map, "u", ScriptValue::OfKind(VALUE_UNDEFINED));
    EXPECT_EQ(Encode(m), "{ \"u\": { } }");

    DS_MapClear(m);
    ScriptValue grid;
    for (int32_t i = 0; i < 2; ++i) {
        // Element (i, j) sits at i * ARRAY_ROW_STRIDE + j, so (1, 0) holds 2. The rows come out
        // joined in one flat list.
        for (int32_t j = 0; j < 2; ++j) *grid.ElementForWrite(i * ARRAY_ROW_STRIDE + j) = ScriptValue::FromReal(i * 2 + j);
    }
    AddString(map, "g", grid);
    // The local hold on the array is given up before encoding, so the map's entry must keep the
    // elements alive by itself.
    grid.FreePayload();
    EXPECT_EQ(Encode(m), "{ \"g\": [ 0.000000, 1.000000, 2.000000, 3.000000 ] }");

    DS_MapClear(m);
    ScopedValue text;
    text->InitString("q\"\x01/");
    AddString(map, "s", *text);
    // 0x100000005 is 4294967301; only its low 32 bits are written, which gives 5.
    AddString(map, "i", ScriptValue::FromInt64(0x100000005LL));
    AddString(map, "b", ScriptValue::FromBool(true));
    AddString(map, "nan", ScriptValue::FromReal(std::nan("")));
    AddString(map, "gone", Marked(77, VALUE_MARK_MAP));
    // The parts are looked up one by one, so the test does not depend on the order in which the
    // map yields its members.
    std::string json = Encode(m);
    for (const char* part : {"\"s\": \"q\\\"\\u0001\\/\"", "\"i\": 5", "\"b\": true", "\"nan\": NaN", "\"gone\": null"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    }

    EXPECT_EQ(Encode(99), "") << "an index that names no map gives the empty text";
    EXPECT_EQ(Reported(), "");
}

TEST_F(Json, NestedStructuresSurviveARoundTrip) {
    int32_t m = DS_CreateMap();
    int32_t l = DS_CreateList();
    g_DS.lists.Get(l)->Add(ScriptValue::FromReal(4));
    ScopedValue word;
    word->InitString("w");
    g_DS.lists.Get(l)->Add(*word);
    AddString(*DS_GetMap(m), "items", Marked(l, VALUE_MARK_LIST));
    std::string json = Encode(m);
    EXPECT_EQ(json, "{ \"items\": [ 4.000000, \"w\" ] }");

    int32_t back = Decode(json);
    int32_t list = NestedIndex(Member(back, "items"), VALUE_MARK_LIST);
    ASSERT_GE(list, 0);
    // The first list still exists, so decoding has to make one of its own.
    EXPECT_NE(list, l);
    EXPECT_EQ(Encode(back), json);
}

TEST_F(Json, AStructureHoldingItselfIsWrittenOnce) {
    int32_t m = DS_CreateMap();
    AddString(*DS_GetMap(m), "self", Marked(m, VALUE_MARK_MAP));
    EXPECT_EQ(Encode(m), "{ \"self\": null }");

    int32_t l = DS_CreateList();
    g_DS.lists.Get(l)->Add(Marked(l, VALUE_MARK_LIST));
    AddString(*DS_GetMap(m), "list", Marked(l, VALUE_MARK_LIST));
    // The list is written once, and its reference to itself inside becomes null. Only this part is
    // searched for, as the map still holds "self" too.
    EXPECT_NE(Encode(m).find("\"list\": [ null ]"), std::string::npos);
}

TEST_F(Json, DecodeToMapFillsANewOrAnExistingMap) {
    EXPECT_EQ(Json_DecodeToMap("[1]", -1), -1) << "the text must hold an object";
    EXPECT_EQ(Json_DecodeToMap("{", -1), -1);
    int32_t made = Json_DecodeToMap("{\"a\": 1}", -1);
    ASSERT_GE(made, 0);
    AddString(*DS_GetMap(made), "keep", ScriptValue::FromReal(9));
    // Filling an existing map gives -1 even though "b" is added, so the contents have to be
    // checked, not the result.
    EXPECT_EQ(Json_DecodeToMap("{\"keep\": 1, \"b\": [2]}", made), -1);
    EXPECT_EQ(Member(made, "keep")->real, 9) << "a key already there keeps its value";
    EXPECT_GE(NestedIndex(Member(made, "b"), VALUE_MARK_LIST), 0);
    EXPECT_EQ(Json_DecodeToMap("{\"x\": 1}", 55), -1);
}
}  // namespace
