// set of the typed semantics: comparison kinds 1 to 6 of two cells, numbers within the runtime's
// epsilon, texts byte by byte. The result is a bool cell in place of the operands.
#include <cstring>

#include "core/Math_State.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"

namespace {

// An operand of a comparison; undefined is the type e. False for a kind that cannot be compared.
bool ReadCompared(int32_t type, const uint8_t* cell, VMOperand& o) {
    if (type != VM_TYPE_VARIABLE) {
        VM_TakeOperand(type, cell, o);
        return true;
    }
    const ScriptValue& v = *reinterpret_cast<const ScriptValue*>(cell);
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: o = VMOperand::Real(v.real); return true;
    case VALUE_STRING: o = VMOperand::String(v.str); return true;
    case VALUE_INT64: o = VMOperand::Long(v.i64); return true;
    // Arrays, pointers and objects compare their 32-bit payload, as int32 does.
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT32: o = VMOperand::Int(v.i32); return true;
    case VALUE_UNDEFINED:
        o = VMOperand::Int(v.i32);
        o.type = VM_TYPE_EXTRA;
        return true;
    default: return false;
    }
}

// Kinds 1 to 6 of a difference: below, not above, equal, different, not below, above.
bool Outcome(int32_t kind, double difference, double epsilon) {
    switch (kind) {
    case 1: return difference < -epsilon;
    case 2: return difference <= epsilon;
    case 3: return difference >= -epsilon && difference <= epsilon;
    case 4: return difference < -epsilon || difference > epsilon;
    case 5: return difference >= -epsilon;
    case 6: return difference > epsilon;
    default: return false;
    }
}

bool IsIntLike(const VMOperand& o) { return o.type == VM_TYPE_INT || o.type == VM_TYPE_BOOL; }

// Whole-number difference, exact: 128 bits never overflow.
double IntegerDifference(int64_t a, int64_t b) { return double(__int128(a) - __int128(b)); }

// Texts byte by byte; a null string equals a null or empty one and is otherwise taken as greater.
int32_t CompareTexts(const ScriptString* a, const ScriptString* b) {
    const char* x = a ? a->text : nullptr;
    const char* y = b ? b->text : nullptr;
    if (!x || !y) {
        const char* other = x ? x : y;
        return (!other || !*other) ? 0 : 1;
    }
    const int c = std::strcmp(x, y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool Compare(int32_t kind, const VMOperand& l, const VMOperand& r) {
    const double epsilon = Math_GetEpsilon();
    if (VM_IsNumberOperand(l) && VM_IsNumberOperand(r)) {
        if (l.type == VM_TYPE_DOUBLE || r.type == VM_TYPE_DOUBLE)
            return Outcome(kind, VM_OperandReal(l) - VM_OperandReal(r), epsilon);
        return Outcome(kind, IntegerDifference(VM_OperandLong(l), VM_OperandLong(r)), epsilon);
    }
    if (IsIntLike(l) && IsIntLike(r)) return Outcome(kind, IntegerDifference(l.i, r.i), epsilon);
    if (l.type == VM_TYPE_EXTRA && r.type == VM_TYPE_EXTRA) return Outcome(kind, IntegerDifference(l.i, r.i), epsilon);
    // A bool against a string: the string counts 1 when it exists.
    if (l.type == VM_TYPE_BOOL && r.type == VM_TYPE_STRING) return Outcome(kind, IntegerDifference(l.i, r.s != nullptr), epsilon);
    if (l.type == VM_TYPE_STRING && r.type == VM_TYPE_BOOL) return Outcome(kind, IntegerDifference(l.s != nullptr, r.i), epsilon);
    if (l.type == VM_TYPE_STRING && r.type == VM_TYPE_STRING) return Outcome(kind, CompareTexts(l.s, r.s), 0);
    return kind == 4;
}

}  // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    // Kinds 1 to 6 of a real pair, the commonest comparison, without the operand records.
    const int32_t kind = int32_t((word >> 8) & 0xF);
    if (double l, r; kind >= 1 && kind <= 6 && VM_RealPair(word, sp, l, r)) {
        uint8_t* out = sp + VM_SlotSize(t1) + VM_SlotSize(t2) - VM_SLOT;
        VM_PutIntCell(out, Outcome(kind, l - r, Math_GetEpsilon()));
        return out;
    }
    if (VM_ModelSemantics(word)) return VM_ModelOperator(word, sp, operand, frame);
    uint8_t* left = sp + VM_SlotSize(t1);
    VMOperand l, r;
    const char* refused = nullptr;
    if (!ReadCompared(t1, sp, r)) refused = "DoSet :1: Malformed variable";
    else if (!ReadCompared(t2, left, l)) refused = "DoSet :2: Malformed variable";
    const bool outcome = !refused && Compare(int32_t((word >> 8) & 0xF), l, r);
    VM_ReleaseCell(t1, sp);
    VM_ReleaseCell(t2, left);
    uint8_t* out = left + VM_SlotSize(t2) - VM_SLOT;
    VM_PutIntCell(out, outcome);
    if (refused) VM_Fail(frame, "%s", refused);
    return out;
}
