/*
 * Checks the conversion between script values and JSON in both directions. Text is parsed by
 * json-c and turned into objects and arrays by JS_ValueFromJson, and JS_JSON_Stringify writes
 * values back as text. The tests look at which members are kept, who owns the strings, and the
 * order in which members are listed and written, which follows the property table's buckets and
 * not the source text.
 */
#include <json-c/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "script/JS_PropertyIterator.h"

#include "script/JS_Array.h"
#include "script/JS_JsonBridge.h"
#include "Test_ObjectMethods.h"

using namespace scripttest;

namespace {

class JsonBridgeTest : public StandardObjectsTest {
protected:
    static std::string Stringify(ScriptValue value) {
        ScriptValue result = Undefined();
        JS_JSON_Stringify(result, nullptr, nullptr, 1, &value);
        std::string text = Text(result);
        result.FreePayload();
        return text;
    }
    static ScriptValue Parse(const char* text) {
        json_object* json = json_tokener_parse(text);
        ScriptValue out = Undefined();
        JS_ValueFromJson(json, out);
        // Drops the json-c tree before the value is used, so the value must hold its own strings
        // and not point into the tree.
        json_object_put(json);
        return out;
    }
};

TEST_F(JsonBridgeTest, WritesEnumerableOwnMembers) {
    QxObjectBase* o = JS_NewObject();
    JS_PutValue(o, "a", Real(1), JS_FLAGS_ALL);
    // A member without the enumerable flag is left out. An empty nested object is written as null,
    // and undefined as an empty object.
    const struct {
        const char* name;
        ScriptValue value;
        uint32_t flags;
        const char* member;  // what the text holds for it, or null when left out
    } cases[] = {
        {"s", Str("x"), JS_FLAGS_ALL, "\"s\": \"x\""},
        {"hidden", Real(2), VALUE_FLAG_WRITABLE, nullptr},
        {"nested", Obj(JS_NewObject()), JS_FLAGS_ALL, "\"nested\": null"},
        {"u", Undefined(), JS_FLAGS_ALL, "\"u\": { }"},
    };
    for (const auto& c : cases) JS_PutValue(o, c.name, c.value, c.flags);
    const std::string text = Stringify(Obj(o));
    // The search matches a prefix, so both 1 and 1.0 pass as the number's spelling.
    EXPECT_NE(text.find("\"a\": 1"), std::string::npos) << text;
    for (const auto& c : cases) {
        if (c.member) EXPECT_NE(text.find(c.member), std::string::npos) << text;
        else EXPECT_EQ(text.find(c.name), std::string::npos) << text;
    }
    // Names of internal properties start with "[[" and must not reach the text.
    EXPECT_EQ(text.find("[["), std::string::npos) << text;
    // The table is const, so a copy sharing the payload is freed, and only after the text has been
    // made.
    for (const auto& c : cases) ScriptValue(c.value).FreePayload();
}

TEST_F(JsonBridgeTest, OtherKindsAreWrittenAsThemselves) {
    // Compared as a number, so trailing zeros in the text do not matter.
    EXPECT_EQ(std::stod(Stringify(Real(2.5))), 2.5);
    ScriptValue s = Str("t");
    EXPECT_EQ(Stringify(s), "\"t\"");
    s.FreePayload();
    EXPECT_EQ(Stringify(Null()), "null");
}

TEST_F(JsonBridgeTest, ReadsMembersNestedObjectsAndArrays) {
    ScriptValue o = Parse(R"({"a": 1, "b": "x", "t": true, "n": null, "inner": {"c": 2}, "list": [1, "two", [3], null]})");
    ASSERT_EQ(o.Kind(), VALUE_OBJECT);
    EXPECT_EQ(JS_OwnNamed(o.obj, "a")->real, 1);
    EXPECT_EQ(JS_OwnNamed(o.obj, "a")->flags, JS_FLAGS_ALL);
    EXPECT_EQ(Text(*JS_OwnNamed(o.obj, "b")), "x");
    // The member is the string's sole owner; a count of 2 would mean that the conversion kept a
    // reference.
    EXPECT_EQ(RefCount(*JS_OwnNamed(o.obj, "b")), 1);
    EXPECT_EQ(JS_OwnNamed(o.obj, "t")->real, 1);
    // A null member is dropped while parsing, unlike a null array element, which has to stay so
    // that later elements keep their index.
    EXPECT_EQ(JS_OwnNamed(o.obj, "n"), nullptr);
    QxObjectBase* inner = JS_ObjectOf(*JS_OwnNamed(o.obj, "inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(JS_OwnNamed(inner, "c")->real, 2);
    EXPECT_EQ(JS_PrototypeOf(inner), JS_Standard().objectPrototype);
    QxObjectBase* list = JS_ObjectOf(*JS_OwnNamed(o.obj, "list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(JS_HasClass(list, "Array"));
    // Elements live in a separate storage object, one slot per element.
    QxObjectBase* storage = JS_ElementStorage(list);
    ASSERT_EQ(storage->m_slotCount, 4);
    EXPECT_EQ(storage->m_slots[0].real, 1);
    EXPECT_EQ(Text(storage->m_slots[1]), "two");
    EXPECT_EQ(RefCount(storage->m_slots[1]), 1);
    EXPECT_TRUE(JS_HasClass(JS_ObjectOf(storage->m_slots[2]), "Array"));
    EXPECT_EQ(storage->m_slots[3].Kind(), VALUE_NULL) << "an element keeps its null";

    // And back: the parsed members written again.
    const std::string text = Stringify(o);
    EXPECT_NE(text.find("\"b\": \"x\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"n\""), std::string::npos) << text;
}

// An object of many members is listed, and written again, in the order of its table's 64
// buckets, each from its newest member: the order a small object has, whatever the size.
TEST_F(JsonBridgeTest, ManyMembersKeepTheBucketOrder) {
    constexpr int kMembers = 3000;
    std::string text = "{";
    for (int k = 0; k < kMembers; ++k) text += (k ? ",\"m" : "\"m") + std::to_string(k) + "\":" + std::to_string(k);
    text += "}";
    ScriptValue o = Parse(text.c_str());
    ASSERT_EQ(o.Kind(), VALUE_OBJECT);
    // Confirms that 3000 members are enough for the table to have built its index, the case this
    // test is about.
    ASSERT_GT(o.obj->m_pProperties->IndexSize(), 0);

    // Negating the position makes an ascending sort put the newest first within a bucket: -2999
    // comes before -5.
    std::vector<std::pair<int, int>> model;  // (bucket, -position in the text)
    for (int k = 0; k < kMembers; ++k)
        model.push_back({int(Crc32_String(("m" + std::to_string(k)).c_str()) & 63), -k});
    std::sort(model.begin(), model.end());
    std::vector<std::string> expected;
    for (const auto& [bucket, position] : model) expected.push_back("m" + std::to_string(-position));

    std::vector<std::string> listed;
    PropertyIterator it;
    it.Init(o.obj, PropertyIterator::MASK_ENUMERABLE);
    ScriptValue name = Undefined();
    while (it.Next(name)) listed.push_back(Text(name));
    name.FreePayload();
    EXPECT_EQ(listed, expected);

    const std::string written = Stringify(o);
    size_t at = 0;
    for (const std::string& member : expected) {
        // Each search starts at the previous hit, so a member written too early is not found. The
        // closing quote keeps "m1" from matching "m10".
        const size_t found = written.find("\"" + member + "\":", at);
        ASSERT_NE(found, std::string::npos) << member;
        at = found;
    }
    EXPECT_EQ(JS_OwnNamed(o.obj, "m2999")->real, 2999);
}

}  // namespace
