// The bitwise operators, the shifts, and the unary negation and not of the typed semantics.
// Integers combine as 64-bit values (int32 sign-extended, reals truncated by the runtime's rule);
// every shift count is reduced before it is used, so no shift is undefined.
#include <cmath>
#include <cstring>

#include "core/Value_Convert.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"

namespace {

// A 64-bit integer result in the pair's width: real when a d was involved, int32 for i with i,
// else int64.
VMOperand InWidth(const VMOperand& l, const VMOperand& r, int64_t value) {
    // A double holds 53 significant bits, so a whole number beyond 2^53 may be rounded here. This
    // test comes first because one real is enough to make the result real, even beside an int64.
    if (l.type == VM_TYPE_DOUBLE || r.type == VM_TYPE_DOUBLE) return VMOperand::Real(double(value));
    // Narrowing loses nothing here: both inputs were sign-extended from 32 bits, and combining two
    // such values bit by bit leaves the upper half a copy of bit 31. Shift returns its own i with
    // i results before it reaches this function.
    if (l.type == VM_TYPE_INT && r.type == VM_TYPE_INT) return VMOperand::Int(int32_t(value));
    return VMOperand::Long(value);
}

enum class Logic { And, Or, Xor };

int64_t Combine(Logic op, int64_t a, int64_t b) {
    switch (op) {
    case Logic::And: return a & b;
    case Logic::Or: return a | b;
    default: return a ^ b;
    }
}

// The pairs of and, or and xor: numbers, a real with a bool, two bools.
bool Bitwise(Logic op, const VMOperand& l, const VMOperand& r, VMOperand& out) {
    if (VM_IsNumberOperand(l) && VM_IsNumberOperand(r)) {
        out = InWidth(l, r, Combine(op, VM_OperandLong(l), VM_OperandLong(r)));
        return true;
    }
    if (l.type == VM_TYPE_BOOL && r.type == VM_TYPE_BOOL) {
        // And and Or count a bool as true only when it is exactly 1, Xor when it is anything but
        // 0. With cells of 2 and 0, Or gives 0 and Xor gives 1. The result is an int32 operand,
        // not one typed as bool.
        switch (op) {
        case Logic::And: out = VMOperand::Int(l.i == 1 && r.i == 1); break;
        case Logic::Or: out = VMOperand::Int(l.i == 1 || r.i == 1); break;
        case Logic::Xor: out = VMOperand::Int((l.i != 0) != (r.i != 0)); break;
        }
        return true;
    }
    // Xor has no rule for a real with a bool. A false return leaves `out` unwritten and tells the
    // caller that the pair cannot be combined; an int32 with a bool ends the same way below.
    if (op == Logic::Xor) return false;
    const bool realLeft = l.type == VM_TYPE_DOUBLE && r.type == VM_TYPE_BOOL;
    const bool realRight = l.type == VM_TYPE_BOOL && r.type == VM_TYPE_DOUBLE;
    if (!realLeft && !realRight) return false;
    // Which side the real stood on no longer matters from here, since And and Or give the same
    // result either way round.
    const VMOperand& real = realLeft ? l : r;
    const VMOperand& flag = realLeft ? r : l;
    // And takes the bool's whole 32-bit value, or only whether it is exactly 1.
    const int64_t bits = op == Logic::And ? int64_t(flag.i) : int64_t(flag.i == 1);
    // With 6.0 and a bool cell holding 3, And computes 6 & 3 and gives 2.0, while Or sees the 3 as
    // 0 and gives 6.0.
    out = VMOperand::Real(double(Combine(op, Value_RealToInt64(real.d), bits)));
    return true;
}

// These adapters give Bitwise the signature the operator records store. The instruction word and
// the error text are unnamed because the result depends on neither.
bool And(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*&) { return Bitwise(Logic::And, l, r, out); }
bool Or(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*&) { return Bitwise(Logic::Or, l, r, out); }
bool Xor(const VMOperand& l, const VMOperand& r, uint32_t, VMOperand& out, const char*&) { return Bitwise(Logic::Xor, l, r, out); }

// Bit 15 of the instruction word; Shift looks at it for right shifts only.
constexpr uint32_t kUnsignedShift = 1u << 15;

// A shift: an int32 left operand with a d or i count shifts in 32 bits by (count & 31); every
// other pair shifts the 64-bit left operand by the count's low 8 bits, where 64 or more gives 0.
bool Shift(bool left, const VMOperand& l, const VMOperand& r, uint32_t word, VMOperand& out) {
    if (!VM_IsNumberOperand(l) || !VM_IsNumberOperand(r)) return false;
    const bool logical = !left && (word & kUnsignedShift);
    if (l.type == VM_TYPE_INT && r.type != VM_TYPE_LONG) {
        // Masking also makes negative counts usable: 33 shifts by 1, and -1 shifts by 31.
        const int32_t count = int32_t(VM_OperandLong(r) & 31);
        // The left shift goes through uint32_t so that bits may pass the sign position without
        // signed overflow. The right shift copies the sign bit; the logical form is made from that
        // result afterwards.
        int32_t value = left ? int32_t(uint32_t(l.i) << count) : l.i >> count;
        if (r.type == VM_TYPE_DOUBLE) {
            double real = value;
            // Adding 2^32 reads the shifted 32 bits as unsigned: -8 by 1 is -4, which becomes
            // 4294967292.0. A real can hold that, so this branch needs no masking.
            if (logical && value < 0) real += 4294967296.0;
            out = VMOperand::Real(real);
            return true;
        }
        // Only the top bit is cleared, and the other copied sign bits stay: -8 by 2 is -2, which
        // becomes 2147483646. A count of 0 clears it too.
        if (logical) value &= INT32_MAX;
        out = VMOperand::Int(value);
        return true;
    }
    // Cutting an int64 count to 32 bits first does not change its low 8 bits. A count of 257
    // shifts by 1, while -1 becomes 255 and so yields 0.
    const int64_t count = (r.type == VM_TYPE_LONG ? int64_t(int32_t(r.l)) : VM_OperandLong(r)) & 0xFF;
    const int64_t value = VM_OperandLong(l);
    int64_t shifted = 0;
    // C++ leaves shifts of a 64-bit value by 64 or more undefined, so counts 64 to 255 skip the
    // shift and keep the 0. That holds for a negative value shifted right as well, which gives 0
    // and not -1.
    if (count < 64) shifted = left ? int64_t(uint64_t(value) << count) : value >> count;
    if (logical) shifted &= INT64_MAX;
    // The count's type helps to choose the width: an int32 shifted by an int64 count gives an
    // int64, and 5.0 shifted left by 1 gives 10.0.
    out = InWidth(l, r, shifted);
    return true;
}

bool Shl(const VMOperand& l, const VMOperand& r, uint32_t word, VMOperand& out, const char*&) { return Shift(true, l, r, word, out); }
bool Shr(const VMOperand& l, const VMOperand& r, uint32_t word, VMOperand& out, const char*&) { return Shift(false, l, r, word, out); }

// The five records differ in opcode, message texts and the function that combines the operands.
// They are filled by position, so the order of the entries must stay that of VMBinaryMember.
const VMBinaryMember kAnd = {VM_OP_AND,
                             {"DoAnd :1: ", "DoAnd :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoAnd :1: Execution Engine - Cannot operate on string type",
                              "DoAnd :2: Execution Engine - Cannot operate on string type"},
                             "DoAnd :: Execution Error",
                             And};
const VMBinaryMember kOr = {VM_OP_OR,
                            {"DoOr :1: ", "DoOr :2: "},
                            {VM_KindTexts, VM_KindTexts},
                            {"DoOr :1: Execution Engine - Cannot operate on string type",
                             "DoOr :2: Execution Engine - Cannot operate on string type"},
                            "DoOr :: Execution Error",
                            Or};
const VMBinaryMember kXor = {VM_OP_XOR,
                             {"DoXor :1: ", "DoXor :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoXor :1: Execution Engine - Cannot operate on string type",
                              "DoXor :2: Execution Engine - Cannot operate on string type"},
                             "DoXor :: Execution Error",
                             Xor};
// Both string texts here carry the same prefix, so unlike those of the other four operators they
// do not tell which operand was the string.
const VMBinaryMember kShl = {VM_OP_SHL,
                             {"DoShl :: ", "DoShl :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoShl :: Execution Engine - Cannot operate on string type",
                              "DoShl :: Execution Engine - Cannot operate on string type"},
                             "DoShl :: Execution Error",
                             Shl};
const VMBinaryMember kShr = {VM_OP_SHR,
                             {"DoShr :1: ", "DoShr :2: "},
                             {VM_KindTexts, VM_KindTexts},
                             {"DoShr :1: Execution Engine - Cannot operate on string type",
                              "DoShr :2: Execution Engine - Cannot operate on string type"},
                             "DoShr :: Execution Error",
                             Shr};

// ---- unary operators, in place on the top cell ----

struct UnaryTexts {
    // Indexed directly by the fault VM_TakeOperand returns, so the order must follow VMKindFault.
    const char* kinds[4];      // a variable's array, pointer, undefined and other kinds
    const char* stringText;   // a string, in a variable or a string cell
};

const UnaryTexts kNegTexts = {{"DoNeg :1: illegal array use", "DoNeg :1: illegal pointer use", "DoNeg :1: undefined value",
                               "DoNeg :1: Malformed variable"},
                              "DoNeg :1: Execution Engine - Cannot operate on string type"};
// Only arrays have a text of their own here; the other three kinds share one.
const UnaryTexts kNotTexts = {{"DoNot :: illegal array use", "DoNot :: Malformed variable", "DoNot :: Malformed variable",
                               "DoNot :: Malformed variable"},
                              "DoNot :: Execution Engine - Cannot operate on string type"};

// What a variable cell's kind allows: a text when refused.
const char* UnaryRefusal(const ScriptValue& v, const UnaryTexts& texts) {
    VMOperand o;
    // Only the fault and the operand's type are used. The value read into `o` is dropped, because
    // the callers change the variable in place.
    const VMKindFault fault = VM_TakeOperand(VM_TYPE_VARIABLE, reinterpret_cast<const uint8_t*>(&v), o);
    if (fault != VM_KIND_TAKEN) return texts.kinds[fault];
    return o.type == VM_TYPE_STRING ? texts.stringText : nullptr;
}

// Flipping all bits of a whole number n gives -n - 1, so 5.0 becomes -6.0.
double NotReal(double d) { return double(~Value_RealToInt64(d)); }

}  // namespace

uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) { return VM_Binary(kAnd, word, sp, operand, frame); }
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) { return VM_Binary(kOr, word, sp, operand, frame); }
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) { return VM_Binary(kXor, word, sp, operand, frame); }
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) { return VM_Binary(kShl, word, sp, operand, frame); }
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) { return VM_Binary(kShr, word, sp, operand, frame); }

// Works in place: the result has the operand's size, so `sp` is returned unchanged. A refused
// operand is reported and its cell is not written.
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    if (VM_ModelSemantics(word)) return VM_ModelOperator(word, sp, operand, frame);
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE: VM_PutResult(VM_TYPE_DOUBLE, sp, VMOperand::Real(-VM_DoubleCell(sp))); break;
    case VM_TYPE_FLOAT: VM_PutResult(VM_TYPE_FLOAT, sp, VMOperand::Real(-double(VM_FloatCell(sp)))); break;
    case VM_TYPE_INT:
    // A bool is negated as a number, so 1 becomes -1. The wrapping helper stands in for a plain
    // minus because -INT32_MIN does not fit an int32 and would be undefined.
    case VM_TYPE_BOOL: VM_PutIntCell(sp, Value_WrapSub32(0, VM_IntCell(sp))); break;
    case VM_TYPE_LONG: VM_PutResult(VM_TYPE_LONG, sp, VMOperand::Long(Value_WrapSub64(0, VM_LongCell(sp)))); break;
    case VM_TYPE_STRING: VM_Fail(frame, "DoNeg :: Execution Engine - Cannot operate on string type"); break;
    case VM_TYPE_VARIABLE: {
        ScriptValue& v = VM_ValueCell(sp);
        // The refusal must come before the payload is touched: the last branch treats each kind
        // that is neither int32 nor int64 as holding a real. Only the payload changes, never the
        // kind.
        if (const char* refused = UnaryRefusal(v, kNegTexts)) VM_Fail(frame, "%s", refused);
        else if (v.Kind() == VALUE_INT32) v.i32 = Value_WrapSub32(0, v.i32);
        else if (v.Kind() == VALUE_INT64) v.i64 = Value_WrapSub64(0, v.i64);
        else v.real = -v.real;
        break;
    }
    default: break;
    }
    return sp;
}

uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    if (VM_ModelSemantics(word)) return VM_ModelOperator(word, sp, operand, frame);
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE: VM_PutResult(VM_TYPE_DOUBLE, sp, VMOperand::Real(NotReal(VM_DoubleCell(sp)))); break;
    case VM_TYPE_FLOAT:
        // A float goes through int32, where a double goes through int64: 3.0 becomes -4.0.
        VM_PutResult(VM_TYPE_FLOAT, sp, VMOperand::Real(double(~Value_RealToInt32(double(VM_FloatCell(sp))))));
        break;
    case VM_TYPE_INT: VM_PutIntCell(sp, ~VM_IntCell(sp)); break;
    // For a bool this is a logical not: 0 becomes 1 and anything else 0. Flipping the bits as for
    // an int32 would turn 1 into -2, which is still non-zero.
    case VM_TYPE_BOOL: VM_PutIntCell(sp, VM_IntCell(sp) == 0); break;
    case VM_TYPE_LONG: VM_PutResult(VM_TYPE_LONG, sp, VMOperand::Long(~VM_LongCell(sp))); break;
    case VM_TYPE_STRING: VM_Fail(frame, "%s", kNotTexts.stringText); break;
    case VM_TYPE_VARIABLE: {
        ScriptValue& v = VM_ValueCell(sp);
        if (const char* refused = UnaryRefusal(v, kNotTexts)) VM_Fail(frame, "%s", refused);
        else if (v.Kind() == VALUE_INT32) v.i32 = ~v.i32;
        else if (v.Kind() == VALUE_INT64) v.i64 = ~v.i64;
        else v.real = NotReal(v.real);
        break;
    }
    default: break;
    }
    return sp;
}
