/*
 * Checks String objects and the String constructor: character access, searching, cutting,
 * replacing, splitting, case mapping, trimming and index properties. The fixture installs the
 * built-ins on a fresh global object, and Method wraps a text in a String object, finds the method
 * on it and calls it. TextOf, NumberOf and Elements then turn the result into something a table
 * row can hold. Source texts are UTF-8, while positions and lengths count UTF-16 units, so many
 * cases mix ASCII with longer characters.
 */
#include <string>
#include <vector>

#include "script/JS_Array.h"
#include "script/JS_Global.h"
#include "script/JS_String.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

// Writes down what it was called with: the argument count, the matched text, its position and the
// whole subject. It reads three arguments without checking argc, so the caller must pass at least
// that many.
void Replacer(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    std::string text = std::to_string(argc) + ":" + Text(args[0]) + ":" + std::to_string(int(args[1].real)) + ":" +
                       Text(args[2]);
    result.SetString(text.c_str());
}

// Returns a number, so that replace has to convert a replacer's result to text.
void NumberReplacer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromReal(42);
}

class ScriptStringTest : public ScriptTest {
protected:
    // The built-ins are installed on the object that GlobalVariableObject points to, so it has to
    // be set first; the String constructor is looked up after that.
    ScriptStringTest() {
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
        JS_InitBuiltinObjects();
        global = GlobalVariableObject;
        string = JS_ObjectOf(*JS_OwnNamed(global, "String"));
    }
    ~ScriptStringTest() override {
        JS_ResetState();
        GlobalVariableObject = nullptr;
    }
    ScriptValue Get(QxObjectBase* on, const char* name) {
        ScriptValue out = Undefined();
        JS_GetValue(on, out, name);
        return out;
    }
    // The local string is released once the object is built, so the object relies on a reference
    // of its own.
    ScriptValue NewString(const char* text) {
        ScriptValue out = Undefined();
        ScriptValue arg = Str(text);
        JS_String_Construct(out, nullptr, nullptr, 1, &arg);
        arg.FreePayload();
        return out;
    }
    // A method of a String object holding `text`; the result's text, or its number as text.
    ScriptValue Method(const char* text, const char* method, std::vector<ScriptValue> args) {
        // The method is looked up on the String object itself, so the lookup goes through its
        // prototype as well. Arguments are released after the call, while the result passes to the
        // caller.
        ScriptValue object = NewString(text);
        ScriptValue f = Get(object.obj, method);
        ScriptValue result = Undefined();
        JS_Call(object.obj, result, JS_ObjectOf(f), int32_t(args.size()), args.data());
        for (auto& a : args) a.FreePayload();
        object.FreePayload();
        return result;
    }
    std::string TextOf(const char* text, const char* method, std::vector<ScriptValue> args) {
        ScriptValue result = Method(text, method, std::move(args));
        std::string out = Text(result);
        result.FreePayload();
        return out;
    }
    double NumberOf(const char* text, const char* method, std::vector<ScriptValue> args) {
        return Method(text, method, std::move(args)).real;
    }
    // Reads the elements by their decimal names from 0 up to length, then releases the array, so
    // the caller must not use it afterwards.
    std::vector<std::string> Elements(ScriptValue array) {
        std::vector<std::string> out;
        ScriptValue length = Get(array.obj, "length");
        for (int32_t k = 0; k < int32_t(length.real); ++k) {
            ScriptValue e = Get(array.obj, std::to_string(k).c_str());
            out.push_back(Text(e));
            e.FreePayload();
        }
        array.FreePayload();
        return out;
    }

    QxObjectBase* global = nullptr;
    QxObjectBase* string = nullptr;
};

// Past the end charAt gives empty text and charCodeAt gives 0, where standard JavaScript gives
// NaN; a missing position counts as 0. U+1D11E takes two units: less 0x10000 it is 0xD11E, whose
// upper bits 0x34 give 0xD834 and whose lower ten bits 0x11E give 0xDD1E.
TEST_F(ScriptStringTest, CharactersAndCodeUnits) {
    EXPECT_EQ(TextOf("abc", "charAt", {Real(5)}), "");
    EXPECT_EQ(TextOf("abc", "charAt", {Real(-1)}), "");
    EXPECT_EQ(TextOf("abc", "charAt", {Real(1)}), "b");
    EXPECT_EQ(NumberOf("abc", "charCodeAt", {Real(5)}), 0);
    EXPECT_EQ(NumberOf("abc", "charCodeAt", {}), 97);
    const char* clef = "\xF0\x9D\x84\x9E";  // U+1D11E
    ScriptValue object = NewString(clef);
    EXPECT_EQ(Get(object.obj, "length").real, 2);
    object.FreePayload();
    EXPECT_EQ(NumberOf(clef, "charCodeAt", {Real(0)}), 0xD834);
    EXPECT_EQ(NumberOf(clef, "charCodeAt", {Real(1)}), 0xDD1E);
    // ASCII runs before, between and after other characters, short and long (long runs are
    // skipped eight bytes at a time): units counted across all of them.
    const char* mixed = "ab\xC3\xA9" "c\xF0\x9D\x84\x9E" "d";  // a b U+00E9 c U+1D11E d
    // Nineteen ASCII bytes come before the two-byte character and seventeen after it, so both runs
    // hold two steps of eight and a remainder. The character is unit 19, z is unit 36, and 37 is
    // past the end. The literal above is split after \xA9 and \x9E because the c and d that follow
    // are hex digits and would be read as part of the escape.
    const char* longer = "0123456789abcdefghi\xC3\xA9jklmnopqrstuvwxyz";
    const struct {
        const char* text;
        double position;
        double unit;
    } units[] = {{mixed, 0, 'a'},      {mixed, 1, 'b'},      {mixed, 2, 0xE9},     {mixed, 3, 'c'},
                 {mixed, 4, 0xD834},   {mixed, 5, 0xDD1E},   {mixed, 6, 'd'},      {mixed, 7, 0},
                 {mixed, 8, 0},        {mixed, 1e12, 0},     {longer, 7, '7'},     {longer, 8, '8'},
                 {longer, 16, 'g'},    {longer, 18, 'i'},    {longer, 19, 0xE9},   {longer, 20, 'j'},
                 {longer, 36, 'z'},    {longer, 37, 0}};
    for (const auto& u : units)
        EXPECT_EQ(NumberOf(u.text, "charCodeAt", {Real(u.position)}), u.unit) << u.text << " at " << u.position;
}

// Codes are taken modulo 65536, so -1 becomes 0xFFFF and 65 + 65536 becomes 65. A high surrogate
// followed by a low one forms a single four-byte character. Either kind standing alone is written
// as three bytes, but a high one followed by an ordinary code is dropped. A code of 0 ends the
// text, so {65, 0, 66} gives "A".
TEST_F(ScriptStringTest, FromCharCodeCases) {
    const struct {
        std::vector<double> codes;
        const char* text;
    } cases[] = {
        {{0xD834, 0xDD1E}, "\xF0\x9D\x84\x9E"},
        {{0xD834}, "\xED\xA0\xB4"},
        {{0xD834, 65}, "A"},
        {{0xDD1E}, "\xED\xB4\x9E"},
        {{127}, "\x7F"},
        {{57344}, "\xEE\x80\x80"},
        {{-1}, "\xEF\xBF\xBF"},
        {{65, 0, 66}, "A"},
        {{65 + 65536}, "A"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args;
        for (double code : c.codes) args.push_back(Real(code));
        ScriptValue f = Get(string, "fromCharCode");
        ScriptValue result = Undefined();
        JS_Call(string, result, JS_ObjectOf(f), int32_t(args.size()), args.data());
        EXPECT_EQ(Text(result), c.text) << c.codes[0];
        result.FreePayload();
    }
}

// Start positions are clamped to the text: 10 becomes 3 for the empty search in "abc", and -5
// becomes 0 for lastIndexOf. localeCompare goes by character code, so "a" (97) comes after "B"
// (66), unlike in a dictionary. slice counts negative positions from the end, turning -3 and -1
// into 3 and 5 of "abcdef", while substring swaps its bounds when they are reversed.
TEST_F(ScriptStringTest, SearchingForText) {
    const struct {
        const char* subject;
        const char* method;
        std::vector<ScriptValue> args;
        double answer;
    } searches[] = {
        {"abcabc", "indexOf", {Str("c")}, 2},
        {"abcabc", "indexOf", {Str("c"), Real(3)}, 5},
        {"abc", "indexOf", {Str(""), Real(10)}, 3},
        {"abc", "indexOf", {Str("x")}, -1},
        {"abcabc", "lastIndexOf", {Str("a")}, 3},
        {"abcabc", "lastIndexOf", {Str("a"), Real(-5)}, 0},
        {"ab", "lastIndexOf", {Str("abc")}, -1},
        {"a", "localeCompare", {Str("B")}, 1},
        {"B", "localeCompare", {Str("a")}, -1},
        {"a", "localeCompare", {Str("a")}, 0},
    };
    for (const auto& c : searches)
        EXPECT_EQ(NumberOf(c.subject, c.method, c.args), c.answer) << c.subject << "." << c.method;
    const struct {
        const char* subject;
        const char* method;
        std::vector<ScriptValue> args;
        const char* text;
    } cuts[] = {
        {"abcdef", "slice", {Real(-3), Real(-1)}, "de"},
        {"abcdef", "substring", {Real(4), Real(1)}, "bcd"},
        {"h\xC3\xA9llo", "slice", {Real(1)}, "\xC3\xA9llo"},
    };
    for (const auto& c : cuts) EXPECT_EQ(TextOf(c.subject, c.method, c.args), c.text) << c.subject << "." << c.method;
}

// In a template $& stands for the match, $$ for one dollar sign, $` for the text before the match
// and $' for the text after it. In "abc" with b matched the last two give a and c, so the result
// is a, ac, c. An unknown letter after the dollar sign, or nothing at all, leaves it as written.
TEST_F(ScriptStringTest, ReplaceTemplatesAndReplacers) {
    const struct {
        const char* subject;
        const char* search;
        const char* pattern;
        const char* text;
    } cases[] = {
        {"abc", "b", "[$&$$]", "a[b$]c"},
        {"abc", "b", "$`$'", "aacc"},
        {"abc", "b", "$z", "a$zc"},
        {"abc", "b", "x$", "ax$c"},
        {"abcb", "b", "-", "a-cb"},  // the first occurrence only
        {"abc", "x", "-", "abc"},    // no occurrence: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(c.subject, "replace", {Str(c.search), Str(c.pattern)}), c.text) << c.pattern;
    QxObjectBase* replacer = JS_MakeBuiltinFunction(Replacer, 3, false);
    // The replacer's own text is "3:b:3:xxabc", set between the untouched "xxa" and "c".
    EXPECT_EQ(TextOf("xxabc", "replace", {Str("b"), JS_ObjectValue(replacer)}), "xxa3:b:3:xxabcc");
    QxObjectBase* numeric = JS_MakeBuiltinFunction(NumberReplacer, 0, false);
    EXPECT_EQ(TextOf("abc", "replace", {Str("b"), JS_ObjectValue(numeric)}), "a42c");
    EXPECT_EQ(TextOf("abc", "replace", {Str("b"), Real(7)}), "a7c");
}

// Numbers, booleans and String objects are converted to text before they are joined.
TEST_F(ScriptStringTest, ConcatConvertsItsArguments) {
    EXPECT_EQ(TextOf("a", "concat", {Real(1), Str("b"), ScriptValue::FromBool(true)}), "a1btrue");
    ScriptValue inner = NewString("in");
    EXPECT_EQ(TextOf("a", "concat", {inner}), "ain");
}

// A limit cuts the list short, and 0 leaves it empty. An empty separator splits into characters,
// so an empty subject gives no elements with it but one empty element with a comma. Without a
// separator the whole text is the one element.
TEST_F(ScriptStringTest, SplitCases) {
    using V = std::vector<std::string>;
    const struct {
        const char* subject;
        std::vector<ScriptValue> args;
        V elements;
    } cases[] = {
        {"a,b,,c", {Str(",")}, {"a", "b", "", "c"}},
        {"a,b,,c", {Str(","), Real(2)}, {"a", "b"}},
        {"a,b", {Str(","), Real(0)}, {}},
        {"a,b", {Str(","), Real(4294967295.0)}, {"a", "b"}},  // 2^31 and beyond: no limit
        {"ab", {Str("")}, {"a", "b"}},
        {"", {Str(",")}, {""}},
        {"", {Str("")}, {}},
        {"a,b", {}, {"a,b"}},
        {"a--b", {Str("--")}, {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Elements(Method(c.subject, "split", c.args)), c.elements) << c.subject;
}

// Mapping reaches past ASCII, and a capital sigma at the end of a word becomes the ordinary small
// sigma, not the final form. The signs @, [, ` and { sit right beside the letter ranges in ASCII
// and must stay as they are. trim removes the no-break space and U+2028 but keeps the vertical tab
// and U+FEFF, and leaves inner spaces alone.
TEST_F(ScriptStringTest, CaseMappingAndTrim) {
    EXPECT_EQ(TextOf("Hello \xC3\x89t\xC3\xA9", "toUpperCase", {}), "HELLO \xC3\x89T\xC3\x89");
    EXPECT_EQ(TextOf("\xC3\x89T\xCE\xA3", "toLowerCase", {}), "\xC3\xA9t\xCF\x83");
    EXPECT_EQ(TextOf("az AZ@[`{09", "toUpperCase", {}), "AZ AZ@[`{09");
    EXPECT_EQ(TextOf("az AZ@[`{09", "toLowerCase", {}), "az az@[`{09");
    EXPECT_EQ(TextOf(" \t\n\xC2\xA0" "ab c\xE2\x80\xA8 ", "trim", {}), "ab c");
    EXPECT_EQ(TextOf("\x0B" "a\xEF\xBB\xBF", "trim", {}), "\x0B" "a\xEF\xBB\xBF");
    EXPECT_EQ(TextOf("   ", "trim", {}), "");
}

// Character entries are stored with JS_FLAGS_ALL, but the own-property reader reports them as
// enumerable alone, so flags must be taken from the reader. For a name that is an index past the
// end it gives undefined, and for one that is no index it gives unset. "100000000000000000000" is
// the very text of 1e20 and so counts as an index, while twenty nines round to the same number but
// do not match its text.
TEST_F(ScriptStringTest, StringObjectIndexProperties) {
    ScriptValue object = NewString("h\xC3\xA9");
    EXPECT_EQ(Get(object.obj, "length").real, 2);
    EXPECT_EQ(JS_OwnNamed(object.obj, "0")->flags, JS_FLAGS_ALL);
    ASSERT_NE(JS_OwnNamed(object.obj, "1"), nullptr);
    ScriptValue own = Undefined();
    JS_GetOwnProperty(object.obj, own, "1");
    EXPECT_EQ(own.flags, uint32_t(VALUE_FLAG_ENUMERABLE));
    // Only the very decimal text of an index names it.
    const struct {
        const char* name;
        uint32_t kind;
        const char* text;
    } reads[] = {
        {"0", VALUE_STRING, "h"},
        {"1", VALUE_STRING, "\xC3\xA9"},
        {"2", VALUE_UNDEFINED, ""},
        {"100000000000000000000", VALUE_UNDEFINED, ""},
        {"01", VALUE_UNSET, ""},
        {"1.0", VALUE_UNSET, ""},
        {"1e0", VALUE_UNSET, ""},
        {"1E1", VALUE_UNSET, ""},
        {"-0", VALUE_UNSET, ""},
        {"+1", VALUE_UNSET, ""},
        {" 1", VALUE_UNSET, ""},
        {"", VALUE_UNSET, ""},
        {"9007199254740993", VALUE_UNSET, ""},  // reads as ...992
        {"99999999999999999999", VALUE_UNSET, ""},  // reads as 1e20
    };
    for (const auto& r : reads) {
        JS_GetOwnProperty(object.obj, own, r.name);
        EXPECT_EQ(own.Kind(), r.kind) << "'" << r.name << "'";
        // Rows of the other kinds have no text to compare.
        if (r.kind == VALUE_STRING) {
            EXPECT_EQ(Text(own), r.text) << r.name;
        }
    }
    EXPECT_EQ(JS_PrototypeOf(object.obj), JS_Standard().stringPrototype);
    EXPECT_EQ(TextOf("x", "valueOf", {}), "x");
    own.FreePayload();
    object.FreePayload();
}

TEST_F(ScriptStringTest, UnimplementedAndCallForms) {
    ScriptValue result = Method("abc", "match", {Str("a")});
    // match leaves an exception pending, which has to be cleared before the String calls below so
    // that they start without one.
    ASSERT_TRUE(JS_ExceptionPending());
    JS_ResetExceptionState();
    ScriptValue args[1] = {Real(12)};
    ScriptValue text = Undefined();
    // Called as a function, String returns plain text, not an object: 12 becomes "12", and no
    // arguments give an empty string.
    JS_String_Call(text, nullptr, nullptr, 1, args);
    EXPECT_EQ(Text(text), "12");
    JS_String_Call(text, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Text(text), "");
    text.FreePayload();
    result.FreePayload();
}

}  // namespace
