/*
 * Executes the arithmetic instructions on typed stack cells, with the right operand at sp and the
 * left one above it in memory. The Do functions first try FastReal, which handles pairs of plain
 * numbers with a real among them, and otherwise call VM_Binary with a table entry giving the
 * operation's compute function and fault texts. VM_Binary hands words with an object-model mode to
 * the executor installed through VM_SetModelOperator; for the rest it takes both operands,
 * computes, releases the cells and writes the result or a blank. The two paths must agree on
 * results and on which divisors they refuse.
 */
#include "vm/VM_Operators.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/Value_Convert.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_State.h"
#include "vm/VM_Verify.h"

// Indexed by the VMKindFault that VM_TakeOperand returns, so the order must stay that of the
// enumerators: array, pointer, undefined, malformed.
const char* const VM_KindTexts[4] = {"illegal array use", "illegal pointer use", "undefined value", "Malformed variable"};

// Strings are borrowed: the operand points at the cell's string without owning it, and becomes
// stale once the cell is released.
VMKindFault VM_TakeOperand(int32_t type, const uint8_t* cell, VMOperand& out) {
    out.type = type;
    switch (type) {
    case VM_TYPE_DOUBLE: out.d = VM_DoubleCell(cell); return VM_KIND_TAKEN;
    case VM_TYPE_LONG: out.l = VM_LongCell(cell); return VM_KIND_TAKEN;
    case VM_TYPE_STRING: out.s = VM_StringCell(cell); return VM_KIND_TAKEN;
    // A float widens to a double at once, so the later width choice has to know only one real
    // type.
    case VM_TYPE_FLOAT: out.type = VM_TYPE_DOUBLE; out.d = double(VM_FloatCell(cell)); return VM_KIND_TAKEN;
    case VM_TYPE_VARIABLE: break;
    // The remaining cell types are read as a 4-byte integer but keep their own type in the
    // operand.
    default: out.i = VM_IntCell(cell); return VM_KIND_TAKEN;
    }
    const ScriptValue& v = *reinterpret_cast<const ScriptValue*>(cell);
    switch (v.Kind()) {
    case VALUE_REAL:
    // A bool value keeps its number in the real field, so it takes part in arithmetic as a real.
    case VALUE_BOOL: out = VMOperand::Real(v.real); return VM_KIND_TAKEN;
    case VALUE_STRING: out = VMOperand::String(v.str); return VM_KIND_TAKEN;
    case VALUE_INT32: out = VMOperand::Int(v.i32); return VM_KIND_TAKEN;
    case VALUE_INT64: out = VMOperand::Long(v.i64); return VM_KIND_TAKEN;
    case VALUE_ARRAY: return VM_KIND_ARRAY;
    case VALUE_PTR: return VM_KIND_POINTER;
    case VALUE_UNDEFINED: return VM_KIND_UNDEFINED;
    default: return VM_KIND_MALFORMED;
    }
}

void VM_ReleaseCell(int32_t type, uint8_t* cell) {
    // Only value and string cells own something; other cell types need no release.
    if (type == VM_TYPE_VARIABLE) VM_ReleaseValue(VM_ValueCell(cell));
    else if (type == VM_TYPE_STRING) ScriptString_Release(VM_StringCell(cell));
}

// A value cell takes its kind from the result, while a typed cell reads the field that belongs to
// the cell's type. For typed cells VM_BinaryResultType must therefore match what the compute
// function produced; the only conversion here is from double to float. A string in the result
// passes to the cell.
void VM_PutResult(int32_t cellType, uint8_t* cell, const VMOperand& result) {
    if (cellType == VM_TYPE_VARIABLE) {
        ScriptValue& v = VM_ValueCell(cell);
        switch (result.type) {
        case VM_TYPE_INT: v = ScriptValue::FromInt32(result.i); return;
        case VM_TYPE_LONG: v = ScriptValue::FromInt64(result.l); return;
        case VM_TYPE_BOOL: v = ScriptValue::FromBool(result.i != 0); return;
        case VM_TYPE_STRING:
            v = ScriptValue::OfKind(VALUE_STRING);
            v.str = result.s;
            return;
        default: v = ScriptValue::FromReal(result.d); return;
        }
    }
    // Clears the whole slot first, as the 4-byte types fill only part of it.
    std::memset(cell, 0, VM_SLOT);
    switch (cellType) {
    case VM_TYPE_DOUBLE: std::memcpy(cell, &result.d, 8); return;
    case VM_TYPE_FLOAT: {
        const float f = Value_RealToFloat(result.d);
        std::memcpy(cell, &f, 4);
        return;
    }
    case VM_TYPE_LONG: std::memcpy(cell, &result.l, 8); return;
    case VM_TYPE_STRING: VM_PutStringCell(cell, result.s); return;
    default: VM_PutIntCell(cell, result.i); return;
    }
}

void VM_PutBlank(int32_t cellType, uint8_t* cell) {
    // Used after a fault, so that the result cell still holds something well formed of the
    // expected type.
    if (cellType == VM_TYPE_VARIABLE) VM_ValueCell(cell) = ScriptValue::OfKind(VALUE_UNDEFINED);
    else std::memset(cell, 0, VM_SLOT);
}

// Meant for numeric operands only. A string would fall into the default case and be read as an
// integer, which Numeric prevents by checking both sides beforehand.
int64_t VM_OperandLong(const VMOperand& o) {
    switch (o.type) {
    case VM_TYPE_DOUBLE: return Value_RealToInt64(o.d);
    case VM_TYPE_LONG: return o.l;
    default: return o.i;
    }
}

double VM_OperandReal(const VMOperand& o) {
    switch (o.type) {
    case VM_TYPE_DOUBLE: return o.d;
    case VM_TYPE_LONG: return double(o.l);
    default: return double(o.i);
    }
}

uint8_t* VM_Binary(const VMBinaryMember& m, uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    if (VM_ModelSemantics(word)) return VM_ModelOperator(word, sp, operand, frame);
    const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    // Index 0 is the right operand and index 1 the left. The prefix, kinds and stringText arrays
    // of the member use the same order, so ":1:" in a message means the right side.
    uint8_t* const cells[2] = {sp, sp + VM_SlotSize(t1)};
    const int32_t types[2] = {t1, t2};
    VMOperand taken[2];
    std::string fault;
    // Stops at the first fault, so a bad right operand hides a bad left one.
    for (int side = 0; side < 2 && fault.empty(); ++side) {
        const VMKindFault kind = VM_TakeOperand(types[side], cells[side], taken[side]);
        // The message is put together from the side's prefix and the kind's text, as in "DoSub :1:
        // undefined value". A member with a stringText refuses strings; a null one lets them
        // through to compute.
        if (kind != VM_KIND_TAKEN) fault = std::string(m.prefix[side]) + m.kinds[side][kind];
        else if (taken[side].type == VM_TYPE_STRING && m.stringText[side]) fault = m.stringText[side];
    }
    VMOperand result;
    if (fault.empty()) {
        const char* failed = nullptr;
        // Compute takes left before right, the reverse of the array order. It may name a fault of
        // its own, such as a division by zero; otherwise the member's general error text is used.
        if (!m.compute(taken[1], taken[0], word, result, failed)) fault = failed ? failed : m.error;
    }
    // One value operand is enough to make the result a value. For two typed cells the result type
    // depends on the operator and both types.
    const int32_t cellType = (t1 == VM_TYPE_VARIABLE || t2 == VM_TYPE_VARIABLE) ? VM_TYPE_VARIABLE
                                                                                : VM_BinaryResultType(m.op, t2, t1);
    // Released before the result is written, because the result overlaps the left cell. A string
    // result must hold its own reference, since the operands' strings are let go here.
    VM_ReleaseCell(t1, cells[0]);
    VM_ReleaseCell(t2, cells[1]);
    // The result ends where the left operand ended. With two 8-byte cells and an 8-byte result it
    // lands at sp + 8 + 8 - 8 = sp + 8, one slot fewer than before.
    uint8_t* out = cells[1] + VM_SlotSize(t2) - VM_SlotSize(cellType);
    if (!fault.empty()) {
        VM_PutBlank(cellType, out);
        // Comes last, when the operands are already released and the result cell is filled.
        VM_Fail(frame, "%s", fault.c_str());
        return out;
    }
    VM_PutResult(cellType, out, result);
    return out;
}

namespace {

// One side of a real pair: a d or i cell, or a value holding a real, a bool or an int32. `real`
// tells whether the side alone makes the pair compute in reals.
bool RealSide(int32_t type, const uint8_t* cell, double& out, bool& real) {
    // Longs, strings and the other cell types answer false, which leaves the pair to the general
    // path.
    switch (type) {
    case VM_TYPE_DOUBLE: out = VM_DoubleCell(cell); real = true; return true;
    case VM_TYPE_INT: out = double(VM_IntCell(cell)); real = false; return true;
    case VM_TYPE_VARIABLE: break;
    default: return false;
    }
    const ScriptValue& v = *reinterpret_cast<const ScriptValue*>(cell);
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: out = v.real; real = true; return true;
    case VALUE_INT32: out = double(v.i32); real = false; return true;
    default: return false;
    }
}

}  // namespace

bool VM_RealPair(uint32_t word, const uint8_t* sp, double& left, double& right) {
    const int32_t t1 = VM_Type1(word);
    bool realRight, realLeft;
    // Nothing on the stack changes here. When this returns false, `left` and `right` may be unset
    // or half filled and must not be used.
    if (!RealSide(t1, sp, right, realRight) || !RealSide(VM_Type2(word), sp + VM_SlotSize(t1), left, realLeft)) return false;
    // Two int32 sides give false because they must compute as integers: 7 / 2 is 3 there, but
    // would be 3.5 in reals.
    return realRight || realLeft;
}

// ---- the object model's seam ----

bool VM_ModelSemantics(uint32_t word) {
    // Which modes ask for the model differs by operator. Bit 15, which makes a right shift
    // unsigned, lies outside these four bits and does not ask for it by itself.
    const int32_t mode = int32_t((word >> 8) & 0xF);
    switch (VM_OpIndex(word)) {
    case VM_OP_ADD:
    case VM_OP_NEG:
    case VM_OP_NOT: return mode == 1 || mode == 2;
    case VM_OP_SUB:
    case VM_OP_MUL:
    case VM_OP_DIV:
    case VM_OP_MOD: return mode == 1;
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR:
    case VM_OP_SHL:
    case VM_OP_SHR: return mode != 0;
    // Tests the same two bits that the model's conversion reads, bit 8 for a boolean and bit 9 for
    // a number.
    case VM_OP_CONV: return (word & 0x300) != 0;
    // Modes 7 to 15 are the comparisons of the model; lower modes are not its business.
    case VM_OP_SET: return mode >= 7;
    default: return false;
    }
}

uint8_t* VM_ModelOperator(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    // With no executor installed the instruction faults and sp comes back unchanged, with the
    // operands still on the stack.
    if (VMExecutor model = VM_State().modelOperator) return model(word, sp, operand, frame);
    VM_FailAtInstruction(frame, "Opcode 0x%02x with mode 0x%x needs the script object model", word >> 24,
                         (word >> 8) & 0xFF);
    return sp;
}

// Passing null takes the executor away again, after which words that need the model fault in
// VM_ModelOperator.
void VM_SetModelOperator(VMExecutor executor) { VM_State().modelOperator = executor; }

// ---- arithmetic ----

namespace {

enum class Width { Real, Int32, Int64 };

// The width a numeric pair computes in: real when a d is involved, int32 for i with i, else int64.
Width WidthOf(const VMOperand& l, const VMOperand& r) {
    if (l.type == VM_TYPE_DOUBLE || r.type == VM_TYPE_DOUBLE) return Width::Real;
    // An int with a long gives Int64, and so does a long with a long.
    return l.type == VM_TYPE_INT && r.type == VM_TYPE_INT ? Width::Int32 : Width::Int64;
}

// A numeric pair through the three kernels of its width.
template <typename R, typename I, typename L>
bool Numeric(const VMOperand& l, const VMOperand& r, VMOperand& out, R real, I int32, L int64) {
    // A false return sets no fault text, so VM_Binary reports the member's general error, for
    // instance for a string plus a number.
    if (!VM_IsNumberOperand(l) || !VM_IsNumberOperand(r)) return false;
    switch (WidthOf(l, r)) {
    case Width::Real: out = VMOperand::Real(real(VM_OperandReal(l), VM_OperandReal(r))); break;
    case Width::Int32: out = VMOperand::Int(int32(l.i, r.i)); break;
    case Width::Int64: out = VMOperand::Long(int64(VM_OperandLong(l), VM_OperandLong(r))); break;
    }
    return true;
}

// The integer kernels wrap instead of overflowing, and a quotient of the most negative number by
// -1 wraps the same way.
int64_t WrapMul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
int32_t WrapMul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// The -1 case is separate because the most negative number divided by -1 does not fit and is
// undefined in C++. The 32-bit callers widen first, so -2147483648 / -1 is 2147483648 and wraps
// back to -2147483648 in their cast. The divisor must not be zero; Div and Rem refuse that
// beforehand.
int64_t Quotient(int64_t a, int64_t b) { return b == -1 ? int64_t(0 - uint64_t(a)) : a / b; }
int64_t Remainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

bool IsZeroInteger(const VMOperand& o) { return (o.type == VM_TYPE_INT && o.i == 0) || (o.type == VM_TYPE_LONG && o.l == 0); }

// The real kernels, shared by the general path and the fast path below.
double RealAdd(double a, double b) { return a + b; }
double RealSub(double a, double b) { return a - b; }
double RealMul(double a, double b) { return a * b; }
double RealDiv(double a, double b) { return a / b; }
// Both sides become int64 before dividing, so the result is whole although it is stored as a real:
// 7.0 and 2.0 give 3.0. RemDivisorTaken must have accepted the divisor.
double RealRem(double a, double b) { return double(Quotient(Value_RealToInt64(a), Value_RealToInt64(b))); }

// fmod is exact, and so is the integer remainder of whole numbers well inside int64, which is
// much cheaper; a zero result keeps the dividend's sign as fmod's does.
double RealMod(double a, double b) {
    constexpr double kWholeLimit = 0x1p62;
    // The limit also keeps the casts below within range. A NaN or an infinity fails the comparison
    // and goes to fmod.
    if (std::fabs(a) < kWholeLimit && std::fabs(b) < kWholeLimit) {
        const auto ia = int64_t(a), ib = int64_t(b);
        // Both numbers must survive the round trip through int64, so 7.5 % 2 goes to fmod and
        // gives 1.5. A zero divisor goes there too, as the integer remainder has no answer for it.
        if (double(ia) == a && double(ib) == b && ib != 0) {
            const int64_t r = ia % ib;
            // An integer zero has no sign, so it is put back: -6 % 3 gives -0.0.
            return r == 0 ? std::copysign(0.0, a) : double(r);
        }
    }
    return std::fmod(a, b);
}

// The divisors the general path refuses with a fault (an integer zero counts as a real zero).
bool RemDivisorTaken(double b) { return std::fabs(b) >= 1.0; }
// Written as a negation so that a NaN divisor is accepted and gives a NaN result, while 0 and
// 1e-11 are refused.
bool ModDivisorTaken(double b) { return !(std::fabs(b) < 1e-10); }

bool Add(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*&) {
    // Two strings concatenate, left first. A string with a number is not converted and ends as an
    // execution error through Numeric.
    if (l.type == VM_TYPE_STRING && r.type == VM_TYPE_STRING) {
        out = VMOperand::String(ScriptString::Concat(l.s, r.s));
        return true;
    }
    return Numeric(l, r, out, RealAdd, Value_WrapAdd32, Value_WrapAdd64);
}

bool Sub(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*&) {
    return Numeric(l, r, out, RealSub, Value_WrapSub32, Value_WrapSub64);
}

// n copies of the text; a result beyond what a string can hold counts as a failed operation.
bool Repeat(int32_t n, const ScriptString* text, VMOperand& out) {
    const char* piece = text && text->text ? text->text : "";
    const size_t length = std::strlen(piece);
    // The product is formed in 64 bits so that the check itself cannot overflow. Two characters
    // repeated 1073741824 times would need 2147483648 bytes, one more than the limit, and fail.
    if (n > 0 && length > 0 && int64_t(length) * n > INT32_MAX) return false;
    std::string joined;
    // A count of zero or less leaves the text empty, which is a valid result and not a fault.
    for (int32_t k = 0; k < n; ++k) joined += piece;
    out = VMOperand::String(ScriptString::Create(joined.c_str()));
    return true;
}

bool Mul(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*&) {
    // Only a string on the right repeats, with an int32 or a real count on the left: 3 * "ab"
    // gives "ababab". The opposite order is an error.
    if (r.type == VM_TYPE_STRING && (l.type == VM_TYPE_DOUBLE || l.type == VM_TYPE_INT))
        return Repeat(l.type == VM_TYPE_DOUBLE ? Value_RealToInt32(l.d) : l.i, r.s, out);
    return Numeric(l, r, out, RealMul, WrapMul32, WrapMul64);
}

const char kDivZero[] = "DoDiv :: Divide by zero";
const char kRemZero[] = "DoRem :: Divide by zero";
const char kModZero[] = "DoMod :: Divide by zero";

bool Div(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*& fault) {
    // Only integer division refuses zero. With a real on either side, 5.0 / 0 follows
    // floating-point rules and gives infinity, so the fast path needs no divisor check for
    // division.
    if (IsZeroInteger(r) && WidthOf(l, r) != Width::Real) {
        fault = kDivZero;
        return false;
    }
    return Numeric(
        l, r, out, RealDiv, [](int32_t a, int32_t b) { return int32_t(Quotient(a, b)); }, Quotient);
}

// The integer quotient, truncated towards zero; a real divisor must be at least 1 in magnitude.
bool Rem(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*& fault) {
    // An integer zero is refused even when the left side is real. The divisor is checked here,
    // before Numeric, as Quotient and RealRem divide without looking.
    if (IsZeroInteger(r) || (r.type == VM_TYPE_DOUBLE && !RemDivisorTaken(r.d))) {
        fault = kRemZero;
        return false;
    }
    return Numeric(
        l, r, out, RealRem, [](int32_t a, int32_t b) { return int32_t(Quotient(a, b)); }, Quotient);
}

bool Mod(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*& fault) {
    // Shares its limit with the fast path through ModDivisorTaken, so a real divisor is refused by
    // both or by neither.
    if (IsZeroInteger(r) || (r.type == VM_TYPE_DOUBLE && !ModDivisorTaken(r.d))) {
        fault = kModZero;
        return false;
    }
    return Numeric(
        l, r, out, RealMod, [](int32_t a, int32_t b) { return int32_t(Remainder(a, b)); }, Remainder);
}

// The two sides of a multiplication word the array fault differently, hence two tables. Both keep
// the index order of VM_KindTexts.
const char* const kMulKindsRight[4] = {"illegal array use", "illegal pointer use", "undefined value", "Variable is malformed"};
const char* const kMulKindsLeft[4] = {"Variable is malformed", "illegal pointer use", "undefined value", "Variable is malformed"};

// The null string texts let strings through, as Add joins them itself.
const VMBinaryMember kAdd = {VM_OP_ADD, {"DoAdd :1: ", "DoAdd :2: "}, {VM_KindTexts, VM_KindTexts}, {nullptr, nullptr},
                             "DoAdd :: Execution Error", Add};
const VMBinaryMember kSub = {VM_OP_SUB,
                             {"DoSub :1: ", "DoSub :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoSub :: Execution Engine - Cannot operate on string type",
                              "DoSub :: Execution Engine - Cannot operate on string type"},
                             "DoSub:: Execution Error",
                             Sub};
// Strings must pass here too, since Mul repeats a string on the right.
const VMBinaryMember kMul = {VM_OP_MUL, {"", ""}, {kMulKindsRight, kMulKindsLeft}, {nullptr, nullptr},
                             "DoMul :: Execution Error", Mul};
const VMBinaryMember kDiv = {VM_OP_DIV,
                             {"DoDiv :1: ", "DoDiv :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoDiv :1: Execution Engine - Cannot operate on string type",
                              "DoDiv :: Execution Engine - Cannot operate on string type"},
                             "DoDiv :: Execution Error",
                             Div};
const VMBinaryMember kRem = {VM_OP_REM,
                             {"DoRem :1: ", "DoRem :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoRem :1: Execution Engine - Cannot operate on string type",
                              "DoRem :: Execution Engine - Cannot operate on string type"},
                             "DoRem :: Execution Error",
                             Rem};
const VMBinaryMember kMod = {VM_OP_MOD,
                             {"DoMod :1: ", "DoMod :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoMod :1: Execution Engine - Cannot operate on string type",
                              "DoMod :: Execution Engine - Cannot operate on string type"},
                             "DoMod :: Execution Error",
                             Mod};

// ---- the fast path of real arithmetic ----

using RealKernel = double (*)(double, double);
using DivisorCheck = bool (*)(double);
// For add, subtract, multiply and divide, where the general path refuses no real divisor.
bool AnyDivisor(double) { return true; }

// The commonest pairs, numbers where at least one side is a real, computed in reals as the
// general path would, without its operand records and fault texts. Null for every other pair,
// for the object model's modes and for the divisors the general path faults on: those take the
// general path. None of the cells taken holds anything to release.
template <RealKernel Kernel, DivisorCheck Taken = AnyDivisor>
uint8_t* FastReal(uint32_t word, uint8_t* sp) {
    // Any mode bit sends the word to VM_Binary, which decides whether the object model is meant.
    if ((word & 0xF00) != 0) return nullptr;
    double left, right;
    // Returning null must leave the stack untouched, because VM_Binary then reads the same cells
    // again.
    if (!VM_RealPair(word, sp, left, right) || !Taken(right)) return nullptr;
    const double result = Kernel(left, right);
    const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    uint8_t* const leftCell = sp + VM_SlotSize(t1);
    if (t1 == VM_TYPE_VARIABLE || t2 == VM_TYPE_VARIABLE) {
        // Has to give the same place as the general path. With a value on the right and an 8-byte
        // double on the left, the result starts at sp + 8 and overlaps both cells, which is fine
        // as both numbers have been read already.
        uint8_t* out = leftCell + VM_SlotSize(t2) - VM_VALUE_SLOT;
        VM_ValueCell(out) = ScriptValue::FromReal(result);
        return out;
    }
    // Without a value cell the pair is two doubles or a double and an int, so the result is a
    // double and fits the left slot exactly.
    std::memcpy(leftCell, &result, VM_SLOT);
    return leftCell;
}

template <RealKernel Kernel, DivisorCheck Taken = AnyDivisor>
uint8_t* Arithmetic(const VMBinaryMember& member, uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    // Kernel and Taken must match the member's compute function; otherwise the same instruction
    // would answer differently depending on which path its operands take.
    if (uint8_t* out = FastReal<Kernel, Taken>(word, sp)) return out;
    return VM_Binary(member, word, sp, operand, frame);
}

}  // namespace

uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    // Real pairs end in FastReal. Strings, longs and two int32 operands go on to VM_Binary with
    // kAdd.
    return Arithmetic<RealAdd>(kAdd, word, sp, operand, frame);
}
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    return Arithmetic<RealSub>(kSub, word, sp, operand, frame);
}
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    return Arithmetic<RealMul>(kMul, word, sp, operand, frame);
}
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    return Arithmetic<RealDiv>(kDiv, word, sp, operand, frame);
}
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    // The check makes the fast path decline divisors below 1 in magnitude, so that VM_Binary can
    // raise the divide-by-zero fault with its text.
    return Arithmetic<RealRem, RemDivisorTaken>(kRem, word, sp, operand, frame);
}
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    // For 7.5 % 2 the fast path answers 1.5 directly. For 7 % 0 with two int32 operands it
    // declines, and Mod reports the fault.
    return Arithmetic<RealMod, ModDivisorTaken>(kMod, word, sp, operand, frame);
}
