/*
 * Runs the operator words that follow ECMAScript rules, on a stack whose top is at the lowest
 * address. VM_ModelOperatorExec picks a path by operator and mode: Unary for one cell, and
 * Compare, AddValues or NumericBinary for two. These paths read their operands as views, work out
 * the result, and only then release the cells and write the result so that it ends where the
 * deepest operand ended. When a script error is thrown through the JS_Throw functions, a result of
 * undefined or false is still written, so the stack keeps its expected shape.
 */
#include "vm/VM_ModelOps.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/Object_Base.h"
#include "core/Value_ToNumber.h"
#include "script/JS_Convert.h"
#include "script/JS_Equality.h"
#include "script/JS_Exception.h"
#include "script/JS_Object.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"
#include "vm/VM_Stack.h"
#include "vm/VM_With.h"

namespace {

// One fixed bit pattern for the NaN results made here: sign bit clear, every other bit set.
// Negating a NaN directly could flip its sign bit, so Unary answers with this constant instead.
const double kNaN = std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF));

using Conversion = int32_t (*)(ScriptValue& out, const ScriptValue& value);

// The texts of a binary operator: unset left and right operands, failed conversions.
struct Texts {
    const char* unsetLeft;
    const char* unsetRight;
    const char* failLeft;
    const char* failRight;
};

// The two operands of a binary word, read as views of their cells, and where the result goes.
struct Operands {
    // The views own nothing and are not released themselves. They must be used before PutValue or
    // PutTruth runs, because those release the cells the views look into.
    ScriptValue left, right;
    uint8_t* leftCell;
    uint8_t* rightCell;
    int32_t leftType, rightType;
    uint8_t* base;  // just past both operands
};

// The right operand was pushed last, so it sits at sp and is described by the word's first type;
// the left one follows after the right one's slot size. With two 8-byte cells the right is at sp,
// the left at sp + 8, and base is sp + 16.
Operands ReadOperands(uint32_t word, uint8_t* sp) {
    Operands o{};
    o.rightType = VM_Type1(word);
    o.leftType = VM_Type2(word);
    o.rightCell = sp;
    o.leftCell = sp + VM_SlotSize(o.rightType);
    o.base = o.leftCell + VM_SlotSize(o.leftType);
    VM_ReadCell(o.right, o.rightType, o.rightCell);
    VM_ReadCell(o.left, o.leftType, o.leftCell);
    return o;
}

// Drops the operands' cells and places the result: a value, or a 4-byte truth in an 8-byte slot.
uint8_t* PutValue(Operands& o, const ScriptValue& result) {
    // The operands go first because the result's slot overlaps them. The result must therefore no
    // longer depend on the operand cells, and a string it carries belongs to the new cell from
    // here on.
    VM_ReleaseCell(o.rightType, o.rightCell);
    VM_ReleaseCell(o.leftType, o.leftCell);
    // Counting back from base keeps the result next to the cell beneath the operands, whatever
    // sizes the two operands had.
    uint8_t* sp = o.base - VM_VALUE_SLOT;
    VM_ValueCell(sp) = result;
    return sp;
}
uint8_t* PutTruth(Operands& o, bool truth) {
    VM_ReleaseCell(o.rightType, o.rightCell);
    VM_ReleaseCell(o.leftType, o.leftCell);
    uint8_t* sp = o.base - VM_SLOT;
    // The truth fills only 4 bytes, so the whole slot is cleared first and its other bytes are
    // zero.
    std::memset(sp, 0, VM_SLOT);
    VM_PutIntCell(sp, truth ? 1 : 0);
    return sp;
}

bool Unset(const ScriptValue& v) { return v.Kind() == VALUE_UNSET; }

// Unset operands throw ReferenceErrors; false when one did.
bool BothSet(const Operands& o, const char* left, const char* right) {
    // When both sides are unset only the left one is reported.
    if (Unset(o.left)) {
        JS_ThrowReferenceError(left);
        return false;
    }
    if (Unset(o.right)) {
        JS_ThrowReferenceError(right);
        return false;
    }
    return true;
}

// A conversion into a number; false after the TypeError (or with an exception propagating).
bool Convert(Conversion convert, const ScriptValue& in, double& out, const char* failure) {
    // The converted value lives in this scope only. The caller gets a plain number, and its
    // variable stays untouched when the conversion fails.
    ScopedValue converted;
    const int32_t rc = convert(*converted, in);
    // Only JS_CONVERT_FAILED gets the caller's text. Any other failure code means an exception is
    // already propagating, so none is thrown on top of it.
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError(failure);
    if (rc != JS_CONVERT_OK) return false;
    out = JS_NumberOf(*converted);
    return true;
}

double Modulo(double l, double r) {
    // The special cases follow the ECMAScript remainder. A NaN on either side, an infinite
    // dividend or a zero divisor gives NaN.
    if (std::isnan(l) || std::isnan(r) || std::isinf(l) || r == 0) return kNaN;
    // An infinite divisor leaves the dividend as it is, so 5 % Infinity is 5. A zero dividend
    // comes back with its sign, so -0 % 5 is -0.
    if (std::isinf(r) || l == 0) return l;
    // The result takes the dividend's sign: -7 % 3 is -1.
    return std::fmod(l, r);
}

int32_t Int32Of(double d) { return JS_Int32Of(d); }
uint32_t Uint32Of(double d) { return JS_Uint32Of(d); }

// ---- the binary members ----

struct Binary {
    int32_t op;
    Texts texts;
    // Receives operands already converted as ConversionsOf asks. The word is passed along for Shr,
    // which reads a bit of it.
    double (*compute)(double l, double r, uint32_t word);
};

double Sub(double l, double r, uint32_t) { return l - r; }
double Mul(double l, double r, uint32_t) { return l * r; }
double Div(double l, double r, uint32_t) { return l / r; }
double Mod(double l, double r, uint32_t) { return Modulo(l, r); }
double Add(double l, double r, uint32_t) { return l + r; }
// The operands come from JS_ToInt32, so narrowing them loses nothing, and a double holds the
// 32-bit result exactly.
double And(double l, double r, uint32_t) { return Int32Of(l) & Int32Of(r); }
double Or(double l, double r, uint32_t) { return Int32Of(l) | Int32Of(r); }
double Xor(double l, double r, uint32_t) { return Int32Of(l) ^ Int32Of(r); }
// The shift runs on unsigned bits, so a negative left side or a bit moved into the sign is well
// defined: 1 << 31 gives -2147483648. Masking with 31 keeps the count in range, so 1 << 33 shifts
// by 1 and gives 2.
double Shl(double l, double r, uint32_t) { return int32_t(uint32_t(Int32Of(l)) << (Uint32Of(r) & 31)); }
double Shr(double l, double r, uint32_t word) {
    // Bit 15 selects the zero-filling shift, and the result stays unsigned: a left side of
    // 4294967295 shifted by 0 is 4294967295, not -1.
    if (word & 0x8000) return Uint32Of(l) >> (Uint32Of(r) & 31);
    // The signed shift copies the sign bit down: -8 >> 1 is -4.
    return Int32Of(l) >> (Uint32Of(r) & 31);
}

constexpr const char* kMulLeft = "Could not convert left-hand-side of '*' operator to a number";
constexpr const char* kMulRight = "Could not convert right-hand-side of '*' operator to a number";

// Searched by operator in BinaryOf. The add entry serves add words of mode 2, since mode 1 goes to
// AddValues. It never concatenates: the strings "1" and "2" add up to 3 here, where AddValues
// gives "12".
const Binary kBinaries[] = {
    {VM_OP_SUB,
     {"could not find variable before '-'", "could not find variable after '-'",
      "Could not convert left-hand-side of subtraction operator to a number",
      "Could not convert right-hand-side of subtraction operator to a number"},
     Sub},
    {VM_OP_MUL, {"could not find lhs variable on multiply", "could not find lhs variable on multiply", kMulLeft, kMulRight},
     Mul},
    {VM_OP_DIV, {"could not find lhs variable on div", "could not find lhs variable on div", kMulLeft, kMulRight}, Div},
    {VM_OP_MOD,
     {"could not find lhs variable on mod", "could not find lhs variable on mod",
      "Could not convert left-hand-side of '%' operator to a number",
      "Could not convert right-hand-side of '%' operator to a number"},
     Mod},
    {VM_OP_ADD,
     {"could not find variable before '+'", "could not find variable after '+'",
      "Could not convert left-hand-side of add operator to a number # 2",
      "Could not convert right-hand-side of add operator to a number # 2"},
     Add},
    {VM_OP_AND,
     {"could not find variable before '&'", "could not find variable after '&'",
      "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number"},
     And},
    {VM_OP_OR,
     {"could not find variable before '|'", "could not find variable after '|'",
      "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
     Or},
    {VM_OP_XOR,
     {"could not find variable before '^'", "could not find variable after '^'",
      "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"},
     Xor},
    {VM_OP_SHL,
     {"could not find variable before '<<'", "could not find variable after '<<'",
      "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
     Shl},
};

// Indexed by bit 15 of the word: entry 0 for the signed shift, entry 1 for the unsigned one. Only
// the texts differ, as Shr tests the bit again to choose its arithmetic.
const Binary kShiftRight[2] = {
    {VM_OP_SHR,
     {"could not find variable before '>>'", "could not find variable after '>>'",
      "DoOr - could not convert lhs expr to a number #2", "DoOr - could not convert rhs expr to a number #2"},
     Shr},
    {VM_OP_SHR,
     {"could not find variable before '>>'", "could not find variable after '>>'",
      "DoOr - could not convert lhs expr to a number #1", "DoOr - could not convert rhs expr to a number #1"},
     Shr},
};

const Binary* BinaryOf(uint32_t word) {
    const int32_t op = VM_OpIndex(word);
    // The right shift has two entries for one operator, so it is picked by its bit before the
    // table search, which matches on the operator alone.
    if (op == VM_OP_SHR) return &kShiftRight[(word & 0x8000) ? 1 : 0];
    for (const Binary& b : kBinaries)
        if (b.op == op) return &b;
    return nullptr;
}

// The conversions a member applies: numbers, or the 32-bit integers of the bitwise members.
void ConversionsOf(uint32_t word, Conversion& left, Conversion& right) {
    // These must agree with the compute functions: the bitwise ones narrow their doubles to 32
    // bits and rely on operands that already fit.
    switch (VM_OpIndex(word)) {
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
    case VM_OP_SHL: left = right = JS_ToInt32; return;
    case VM_OP_SHR:
        // The signedness bit changes only how the left side is converted. The count is unsigned in
        // both shifts.
        left = (word & 0x8000) ? JS_ToUint32 : JS_ToInt32;
        right = JS_ToUint32;
        return;
    default: left = right = JS_ToNumber; return;
    }
}

uint8_t* NumericBinary(const Binary& member, uint32_t word, Operands& o) {
    double l = 0, r = 0;
    Conversion convertLeft, convertRight;
    ConversionsOf(word, convertLeft, convertRight);
    const Texts& t = member.texts;
    // The order is visible to scripts, since converting an object can run script code. Both sides
    // are checked for unset before either is converted, then the left converts before the right,
    // and the first failure stops the rest.
    if (!BothSet(o, t.unsetLeft, t.unsetRight) || !Convert(convertLeft, o.left, l, t.failLeft) ||
        !Convert(convertRight, o.right, r, t.failRight))
        return PutValue(o, ScriptValue::OfKind(VALUE_UNDEFINED));
    // The result is stored as a real even for the bitwise members, so 6 & 3 leaves the real 2.
    return PutValue(o, ScriptValue::FromReal(member.compute(l, r, word)));
}

// ECMAScript +: primitives first; a string on either side concatenates.
uint8_t* AddValues(Operands& o) {
    const ScriptValue undefined = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (!BothSet(o, "could not find variable before '+' operator", "could not find variable after '+' operator"))
        return PutValue(o, undefined);
    // These hold the primitives until the result has been placed, so the string test and the later
    // conversions never turn the original objects into primitives a second time.
    ScopedValue pl, pr;
    const struct {
        const ScriptValue& in;
        ScriptValue& out;
        const char* failure;
    } sides[2] = {{o.left, *pl, "Could not convert left-hand-side of add operator to a primitive"},
                  {o.right, *pr, "Could not convert right-hand-side of add operator to a primitive"}};
    // Both sides become primitives, left first, before either is looked at for a string. An object
    // on the right that turns into a string thus still makes the whole operation a concatenation.
    for (const auto& side : sides) {
        const int32_t rc = F_JS_ToPrimitive(side.out, side.in, JS_HINT_NONE);
        if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError(side.failure);
        if (rc != JS_CONVERT_OK) return PutValue(o, undefined);
    }
    // One string is enough: 1 + "2" gives "12", while true + 1 has none and goes on to give the
    // number 2.
    if (pl->Kind() == VALUE_STRING || pr->Kind() == VALUE_STRING) {
        ScopedValue sl, sr;
        if (JS_ToString(*sl, *pl) != JS_CONVERT_OK || JS_ToString(*sr, *pr) != JS_CONVERT_OK)
            return PutValue(o, undefined);
        ScriptValue joined = ScriptValue::OfKind(VALUE_STRING);
        // Concat's string is not held by a ScopedValue. PutValue moves it into the result cell,
        // which owns it afterwards.
        joined.str = ScriptString::Concat(sl->str, sr->str);
        return PutValue(o, joined);
    }
    double l = 0, r = 0;
    if (!Convert(JS_ToNumber, *pl, l, "Could not convert left-hand-side of add operator to a number") ||
        !Convert(JS_ToNumber, *pr, r, "Could not convert right-hand-side of add operator to a number"))
        return PutValue(o, undefined);
    return PutValue(o, ScriptValue::FromReal(l + r));
}

// ---- comparisons ----

bool Relational(const ScriptValue& x, const ScriptValue& y, bool leftFirst, bool wantTrue) {
    // Answers whether x < y came out as wantTrue. Callers express the other three orderings by
    // swapping the operands, by asking for false, or both.
    ScopedValue out;
    if (JS_AbstractRelationalComparison(*out, x, y, leftFirst) != JS_CONVERT_OK) return false;
    // An undefined outcome means a NaN took part, and then each ordering is false. Without this
    // test, 3 <= NaN, computed as "not NaN < 3", would come out true.
    if (out->Kind() == VALUE_UNDEFINED) return false;
    return (out->real != 0) == wantTrue;
}

bool In(const ScriptValue& left, const ScriptValue& right) {
    if (right.Kind() != VALUE_OBJECT || !right.obj) {
        JS_ThrowTypeError("right-hand side of in operator must be an object");
        return false;
    }
    ScopedValue name;
    if (JS_ToString(*name, left) != JS_CONVERT_OK) {
        JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
        return false;
    }
    ScopedValue found;
    JS_GetProperty(right.obj, *found, name->GetText() ? name->GetText() : "");
    // Only an unset answer means the property is absent. One that exists and holds undefined still
    // counts as present.
    return found->Kind() != VALUE_UNSET;
}

bool Loose(const ScriptValue& x, const ScriptValue& y, bool wantEqual) {
    ScriptValue out = ScriptValue::FromReal(0);
    // A failed comparison answers false for both == and !=, so the two are not exact opposites
    // when an exception is thrown.
    if (JS_AbstractEquality(out, x, y) != JS_CONVERT_OK) return false;
    return (out.real != 0) == wantEqual;
}

uint8_t* Compare(uint32_t word, Operands& o) {
    // VM_ModelSemantics sends only kinds 7 to 15 here. They are <, >, <=, >=, in, ==, !=, === and
    // !== in that order.
    const int32_t kind = int32_t((word >> 8) & 0xF);
    static constexpr Texts kUnset[] = {
        {"could not find lhs variable on assignment", "could not find lhs variable on assignment", nullptr, nullptr},
        {"could not find variable before 'in'", "could not find variable after 'in'", nullptr, nullptr},
        {"could not find variable before comparison", "could not find variable after comparison", nullptr, nullptr},
        {"could not find variable before '==='", "could not find variable after '==='", nullptr, nullptr},
        {"could not find variable before '!=='", "could not find variable after '!=='", nullptr, nullptr},
    };
    // Kinds 7 to 10 share entry 0, 11 takes entry 1, and 12 and 13 share entry 2. The strict kinds
    // index directly: 14 - 11 = 3 and 15 - 11 = 4.
    const Texts& t = kind <= 10 ? kUnset[0] : kind == 11 ? kUnset[1] : kind <= 13 ? kUnset[2] : kUnset[kind - 11];
    if (!BothSet(o, t.unsetLeft, t.unsetRight)) return PutTruth(o, false);
    switch (kind) {
    case 7: return PutTruth(o, Relational(o.left, o.right, true, true));
    // left > right is computed as right < left. Passing false for leftFirst keeps the left
    // operand's conversion first although the two are swapped.
    case 8: return PutTruth(o, Relational(o.right, o.left, false, true));
    case 9: return PutTruth(o, Relational(o.right, o.left, false, false));
    // left >= right holds when left < right is definitely false; a NaN gives undefined instead and
    // is filtered out by Relational.
    case 10: return PutTruth(o, Relational(o.left, o.right, true, false));
    case 11: return PutTruth(o, In(o.left, o.right));
    case 12: return PutTruth(o, Loose(o.left, o.right, true));
    case 13: return PutTruth(o, Loose(o.left, o.right, false));
    case 14: return PutTruth(o, JS_StrictEquals(o.left, o.right));
    default: return PutTruth(o, !JS_StrictEquals(o.left, o.right));
    }
}

// ---- unary members ----

// The top cell, read as a view and released when replaced.
struct Single {
    // A view into the cell, so it must not be used once Replace or ReplaceTruth has released that
    // cell.
    ScriptValue value;
    uint8_t* cell;
    int32_t type;
};

uint8_t* Replace(Single& s, const ScriptValue& result) {
    VM_ReleaseCell(s.type, s.cell);
    // The result ends where the old cell ended. If that cell was smaller than a value slot, the
    // result starts below it and sp moves down.
    uint8_t* sp = s.cell + VM_SlotSize(s.type) - VM_VALUE_SLOT;
    VM_ValueCell(sp) = result;
    return sp;
}
uint8_t* ReplaceTruth(Single& s, bool truth) {
    VM_ReleaseCell(s.type, s.cell);
    uint8_t* sp = s.cell + VM_SlotSize(s.type) - VM_SLOT;
    std::memset(sp, 0, VM_SLOT);
    VM_PutIntCell(sp, truth ? 1 : 0);
    return sp;
}

// The number of the operand by a conversion, or false after the error.
bool UnaryNumber(Single& s, Conversion convert, const char* unset, const char* failure, double& out) {
    if (Unset(s.value)) {
        JS_ThrowReferenceError(unset);
        return false;
    }
    return Convert(convert, s.value, out, failure);
}

uint8_t* Unary(uint32_t word, uint8_t* sp) {
    Single s{ScriptValue{}, sp, VM_Type1(word)};
    VM_ReadCell(s.value, s.type, s.cell);
    const int32_t op = VM_OpIndex(word);
    const int32_t mode = int32_t((word >> 8) & 0xF);
    const ScriptValue undefined = ScriptValue::OfKind(VALUE_UNDEFINED);
    double d = 0;
    if (op == VM_OP_NEG) {
        // Mode 1 negates. Mode 2, the other one VM_ModelSemantics lets through, is unary plus: it
        // converts to a number and returns it unchanged.
        const bool minus = mode == 1;
        if (!UnaryNumber(s, JS_ToNumber, minus ? "could not find lhs variable in unary-" : "could not find lhs variable in unary - #2",
                         "Unary - could not convert expr to a number", d))
            return Replace(s, undefined);
        return Replace(s, ScriptValue::FromReal(!minus ? d : std::isnan(d) ? kNaN : -d));
    }
    if (op == VM_OP_NOT && mode == 1) {
        if (Unset(s.value)) JS_ThrowReferenceError("could not find lhs variable in logical not");
        // An unset operand pushes false after the ReferenceError. The test comes first so that
        // JS_ToBoolean is not asked about an unset value.
        return ReplaceTruth(s, !Unset(s.value) && !JS_ToBoolean(s.value));
    }
    if (op == VM_OP_NOT) {
        if (!UnaryNumber(s, JS_ToInt32, "could not find lhs variable in binary not",
                         "Unary ~ could not convert expr to a number", d))
            return Replace(s, undefined);
        // The remaining mode is the bitwise complement on 32 bits: ~5 is -6.
        return Replace(s, ScriptValue::FromReal(~Int32Of(d)));
    }
    // conv: bit 8 to a boolean, else bit 9 to a number.
    if (word & 0x100) {
        if (Unset(s.value)) JS_ThrowReferenceError("could not find lhs variable on conv");
        return ReplaceTruth(s, !Unset(s.value) && JS_ToBoolean(s.value));
    }
    if (!UnaryNumber(s, JS_ToNumber, "could not find lhs variable on conv", "DoConv - could not convert expr to a number", d))
        return Replace(s, undefined);
    return Replace(s, ScriptValue::FromReal(d));
}

}  // namespace

uint8_t* VM_ModelOperatorExec(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t op = VM_OpIndex(word);
    // The operators below rely on the object model, so without it the instruction faults and the
    // stack is left as it was.
    if (!ObjectModel_IsOn()) {
        VM_FailAtInstruction(frame, "Opcode 0x%02x with mode 0x%x needs the script object model", word >> 24,
                             (word >> 8) & 0xFF);
        return sp;
    }
    if (op == VM_OP_PUSH_ENV) return VM_PushEnvObject(word, sp, frame);
    if (op == VM_OP_NEG || op == VM_OP_NOT || op == VM_OP_CONV) return Unary(word, sp);
    // Under the model a VM_OP_SET word is a comparison, with its mode naming which one.
    if (op == VM_OP_SET) {
        Operands o = ReadOperands(word, sp);
        return Compare(word, o);
    }
    // Only mode 1 may concatenate. Mode 2 falls through to the numeric add in the table.
    if (op == VM_OP_ADD && ((word >> 8) & 0xF) == 1) {
        Operands o = ReadOperands(word, sp);
        return AddValues(o);
    }
    Operands o = ReadOperands(word, sp);
    return NumericBinary(*BinaryOf(word), word, o);
}
