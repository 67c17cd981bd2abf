// The value record written to and read from a byte sink.
#include <cmath>
#include <cstring>
#include <vector>

#include "Test_ValueSupport.h"
#include "common/Test_RecordBytes.h"
#include "core/Value_Record.h"

using namespace valuetest;

namespace {

using Bytes = std::vector<uint8_t>;

// The tests compare written bytes with records assembled by hand, or feed bytes to ReadFromBuffer
// and check both its result and the value left behind. A record starts with a 32-bit kind word; an
// array goes on with its row count, then the length and items of one row after another, and the
// items are records themselves. Reading is checked on complete records, on bare kind words, on
// damaged input and on truncated input.
class ValueRecord : public ValueTest {};

Bytes Written(const ScriptValue& v) {
    qxtest::RecordBytes out;
    v.WriteToBuffer(out);
    return out.bytes;
}

// Little-endian pieces of an expected record.
void S32(Bytes& b, uint32_t v) {
    // Shifting instead of copying memory gives the same order on any host: 0x123 becomes 23 01 00
    // 00.
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
void F64(Bytes& b, double d) {
    uint64_t bits;
    // The bits are copied rather than converted, so the sign of -0.0 is kept.
    std::memcpy(&bits, &d, 8);
    for (int k = 0; k < 8; ++k) b.push_back(uint8_t(bits >> (8 * k)));
}
// The + 1 takes in the terminating zero, which is what ends a string in the record.
void Text(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text) + 1); }

Bytes RealRecord(double d) {
    Bytes b;
    S32(b, VALUE_REAL);
    F64(b, d);
    return b;
}

TEST_F(ValueRecord, LaysOutKindWordsRealsStringsAndRows) {
    ScopedValue v, hi(MakeString("hi")), noText;
    noText->SetString(nullptr);
    SetRow(*v, {ScriptValue::FromReal(1.5), *hi, *noText, ScriptValue::OfKind(VALUE_UNDEFINED)});
    // Row 1 is never written, so growing to row 2 leaves it with length 0.
    ScriptValue_SetElement(*v, ScriptValue::FromReal(-2), Packed(2, 0));
    Bytes expected;
    S32(expected, VALUE_ARRAY);
    S32(expected, 3);
    S32(expected, 4);
    S32(expected, VALUE_REAL);
    F64(expected, 1.5);
    S32(expected, VALUE_STRING);
    Text(expected, "hi");
    S32(expected, VALUE_STRING);
    // A string with null text is written as the byte 4 and a terminator, which sets it apart from
    // an empty string.
    Text(expected, "\x04");
    S32(expected, VALUE_UNDEFINED);
    S32(expected, 0);  // the empty middle row
    S32(expected, 1);
    S32(expected, VALUE_REAL);
    F64(expected, -2);
    EXPECT_EQ(Written(*v), expected);
}

TEST_F(ValueRecord, RoundTripsThroughABufferByteForByte) {
    ScopedValue v, inner, text(MakeString("caf\xC3\xA9"));
    ScriptValue_SetElement(*inner, *text, 0);
    ScriptValue_SetElement(*inner, ScriptValue::OfKind(VALUE_UNSET), Packed(1, 2));
    SetRow(*v, {ScriptValue::FromReal(-0.0), *inner, ScriptValue::OfKind(VALUE_NULL), *text});
    // The array has one row so far, so this also adds two empty rows and a zero real at (3, 0).
    ScriptValue_SetElement(*v, *inner, Packed(3, 1));  // shared twice, written twice

    Bytes first = Written(*v);
    ScopedValue back;
    qxtest::RecordBytes in(first);
    ASSERT_TRUE(back->ReadFromBuffer(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back->arr->owner, &*back);
    EXPECT_EQ(Written(*back), first);
    EXPECT_EQ(back->ElementAt(1)->ElementAt(Packed(1, 2))->kind, VALUE_UNSET);
    EXPECT_STREQ(back->ElementAt(1)->ElementAt(0)->GetText(), "caf\xC3\xA9");
    // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
    EXPECT_TRUE(std::signbit(back->ElementAt(0)->real));
}

TEST_F(ValueRecord, IntegerBoolAndMarkedValuesKeepTheirNumberAsReals) {
    struct Case {
        ScriptValue value;
        double number;
    } cases[] = {
        {ScriptValue::FromInt32(-7), -7},
        {ScriptValue::FromInt64(1LL << 40), 1099511627776.0},
        {ScriptValue::FromBool(true), 1},
        {ScriptValue::FromReal(12), 12},
    };
    cases[3].value.kind |= VALUE_MARK_MAP;
    for (const Case& c : cases) {
        Bytes bytes = Written(c.value);
        // The integer and bool kinds are not kept: an int32 of -7 becomes the 12 bytes of a real.
        EXPECT_EQ(bytes, RealRecord(c.number));
        ScriptValue back;
        qxtest::RecordBytes in(bytes);
        ASSERT_TRUE(back.ReadFromBuffer(in));
        EXPECT_EQ(back.kind, VALUE_REAL) << "no mark comes back";
        EXPECT_EQ(back.real, c.number);
    }
}

// These records end after four bytes. A kind word with a mark bit has no number behind it, unlike
// a plain real, which is why plain VALUE_REAL is not in the table.
TEST_F(ValueRecord, OlderRecordsOfKindWordsAloneStillRead) {
    struct Case {
        uint32_t word;
        uint32_t kind;
    } cases[] = {
        {VALUE_INT32, VALUE_INT32},
        {VALUE_BOOL, VALUE_BOOL},
        {VALUE_UNDEFINED, VALUE_UNDEFINED},
        {VALUE_PTR, VALUE_PTR},
        {VALUE_REAL | VALUE_MARK_MAP, VALUE_REAL},  // the index is gone: no mark claims map 0
        {VALUE_REAL | VALUE_MARK_LIST, VALUE_REAL},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        S32(bytes, c.word);
        ScriptValue back;
        qxtest::RecordBytes in(bytes);
        ASSERT_TRUE(back.ReadFromBuffer(in)) << c.word;
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.i64, 0);
    }
}

TEST_F(ValueRecord, DamagedRecordsFailCleanly) {
    Bytes huge, negative, unknown, unterminated, deep;
    S32(huge, VALUE_ARRAY);
    S32(huge, 0x7FFFFFFF);  // more rows than the bytes could hold
    S32(huge, 0);
    S32(negative, VALUE_ARRAY);
    S32(negative, 1);
    S32(negative, uint32_t(-1));
    S32(unknown, 0x123);
    S32(unterminated, VALUE_STRING);
    unterminated.push_back('a');
    // Every level is a well-formed 1-by-1 array, so nothing but the nesting depth can make this
    // record fail.
    for (int k = 0; k < 5000; ++k) {
        S32(deep, VALUE_ARRAY);
        S32(deep, 1);
        S32(deep, 1);
    }
    S32(deep, VALUE_UNDEFINED);
    for (const Bytes* bytes : {&huge, &negative, &unknown, &unterminated, &deep}) {
        ScriptValue back;
        qxtest::RecordBytes in(*bytes);
        EXPECT_FALSE(back.ReadFromBuffer(in));
        // A new value starts as real 0, so undefined here was set by the failed read.
        EXPECT_EQ(back.kind, VALUE_UNDEFINED);
    }
}

TEST_F(ValueRecord, EveryTruncationOfAValidRecordFails) {
    ScopedValue v, inner, hi(MakeString("hi"));
    SetRow(*inner, {*hi});
    SetRow(*v, {*hi, ScriptValue::FromReal(3), *inner});
    Bytes full = Written(*v);
    // The full record has 50 bytes, and n stops at 49: the complete record is the one length left
    // out.
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + long(n));
        ScriptValue back;
        qxtest::RecordBytes in(cut);
        EXPECT_FALSE(back.ReadFromBuffer(in)) << n;
    }
}

TEST_F(ValueRecord, AnArrayInsideItselfIsWrittenOnceWithTheRepeatAsUndefined) {
    ScopedValue v;
    ScriptValue_SetElement(*v, ScriptValue::FromReal(1), 0);
    ScriptValue_SetElement(*v, *v, 1);
    Bytes expected;
    S32(expected, VALUE_ARRAY);
    S32(expected, 1);
    S32(expected, 2);
    S32(expected, VALUE_REAL);
    F64(expected, 1);
    // The array is still being written when it is met again, so a bare kind word stands in and the
    // recursion ends. An array that is merely shared is written out in full each time.
    S32(expected, VALUE_UNDEFINED);
    EXPECT_EQ(Written(*v), expected);
    // Overwriting the element breaks the cycle; otherwise the array would hold a reference to
    // itself and its count could not reach zero.
    v->ElementForWrite(1)->Assign(ScriptValue::FromReal(0));
}

}  // namespace
