// conv of the typed semantics: the top cell from data type 1 to data type 2, one function per
// target type, each a row of cases by source type. A variable converts as its kind.
#include <cstdlib>
#include <cstring>

#include "core/Format_Number.h"
#include "core/Value_Convert.h"
#include "script/JS_Exception.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"

namespace {

// The source: d, f (its value held as a double), i, l, b or s.
using Source = VMOperand;

const char* TextOf(const ScriptString* s) { return s && s->text ? s->text : ""; }

// The whole-number readers of texts stop at the int32 range, as the C library's do where they
// are 32 bits wide, instead of overflowing.
int32_t TextToInt(const ScriptString* s) {
    const long long n = std::strtoll(TextOf(s), nullptr, 10);
    return int32_t(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}
bool TextIsTrue(const ScriptString* s) { return std::strcmp(TextOf(s), "true") == 0; }

// Texts as the runtime's C library prints them, through the one formatter of reals.
ScriptString* Printed(const std::string& text) { return ScriptString::Create(text.c_str()); }

double ToReal(const Source& s) {
    switch (s.type) {
    case VM_TYPE_DOUBLE: return s.d;
    case VM_TYPE_FLOAT: return double(Value_RealToInt32(s.d));
    case VM_TYPE_LONG: return double(s.l);
    case VM_TYPE_BOOL: return s.i != 0 ? 1.0 : 0.0;
    case VM_TYPE_STRING: return std::atof(TextOf(s.s));
    default: return double(s.i);
    }
}

double ToFloat(const Source& s) {
    switch (s.type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT: return s.d;
    case VM_TYPE_LONG: return double(float(s.l));
    case VM_TYPE_BOOL: return s.i != 0 ? 1.0 : 0.0;
    case VM_TYPE_STRING: return std::atof(TextOf(s.s));
    default: return double(float(s.i));
    }
}

int64_t ToLong(const Source& s) {
    switch (s.type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT: return Value_RealToInt64(s.d);
    case VM_TYPE_LONG: return s.l;
    case VM_TYPE_BOOL: return s.i != 0;
    case VM_TYPE_STRING: return TextToInt(s.s);
    default: return s.i;
    }
}

int32_t ToInt(const Source& s) {
    switch (s.type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT: return Value_RealToInt32(s.d);
    case VM_TYPE_LONG: return int32_t(uint32_t(uint64_t(s.l)));
    case VM_TYPE_BOOL: return s.i != 0;
    case VM_TYPE_STRING: return TextToInt(s.s);
    default: return s.i;
    }
}

bool ToBool(const Source& s) {
    switch (s.type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT: return s.d > 0.5;
    case VM_TYPE_LONG: return s.l > 0;
    case VM_TYPE_BOOL: return s.i != 0;
    case VM_TYPE_STRING: return TextIsTrue(s.s);
    default: return s.i > 0;
    }
}

// A string source hands its reference on; every other source makes a new text.
ScriptString* ToText(const Source& s) {
    switch (s.type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_FLOAT: return Printed(Format_Printf("%g", s.d));
    case VM_TYPE_LONG: return Printed(Format_Printf("%lld", (long long)s.l));
    case VM_TYPE_BOOL: return ScriptString::Create(s.i != 0 ? "true" : "false");
    case VM_TYPE_STRING: return s.s;
    default: return Printed(Format_Printf("%d", s.i));
    }
}

// The value a variable target holds: reals for d, f and i, int64, bool, or the string itself.
VMOperand ToVariable(const Source& s) {
    switch (s.type) {
    case VM_TYPE_LONG: return VMOperand::Long(s.l);
    case VM_TYPE_STRING: return VMOperand::String(s.s);
    case VM_TYPE_BOOL: {
        VMOperand b = VMOperand::Int(s.i != 0);
        b.type = VM_TYPE_BOOL;
        return b;
    }
    default: return VMOperand::Real(s.type == VM_TYPE_INT ? double(s.i) : s.d);
    }
}

VMOperand Convert(const Source& s, int32_t target) {
    switch (target) {
    case VM_TYPE_DOUBLE: return VMOperand::Real(ToReal(s));
    case VM_TYPE_FLOAT: return VMOperand::Real(ToFloat(s));
    case VM_TYPE_INT: return VMOperand::Int(ToInt(s));
    case VM_TYPE_LONG: return VMOperand::Long(ToLong(s));
    case VM_TYPE_BOOL: return VMOperand::Int(ToBool(s));
    case VM_TYPE_STRING: return VMOperand::String(ToText(s));
    default: return ToVariable(s);
    }
}

constexpr const char* kUnsetSource = "DoConv :1: Could not find variable";

// The source cell as a conversion sees it; a text when its kind cannot be converted.
const char* ReadSource(int32_t type, const uint8_t* cell, Source& s) {
    s.type = type;
    switch (type) {
    case VM_TYPE_FLOAT: s.d = double(VM_FloatCell(cell)); return nullptr;
    case VM_TYPE_VARIABLE: break;
    default: VM_TakeOperand(type, cell, s); return nullptr;
    }
    const ScriptValue& v = *reinterpret_cast<const ScriptValue*>(cell);
    switch (v.Kind()) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        s = VMOperand::Int(v.i32);
        s.type = VM_TYPE_BOOL;
        return nullptr;
    case VALUE_UNSET: return kUnsetSource;
    default: break;
    }
    const VMKindFault fault = VM_TakeOperand(type, cell, s);
    if (fault == VM_KIND_TAKEN) return nullptr;
    static const char* const texts[4] = {"DoConv :1: illegal array use", "DoConv :1: illegal pointer use",
                                         "DoConv :1: Malformed variable", "DoConv :1: Malformed variable"};
    return texts[fault];
}

}  // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame) {
    if (VM_ModelSemantics(word)) return VM_ModelOperator(word, sp, operand, frame);
    const int32_t from = VM_Type1(word), to = VM_Type2(word);
    // A bool is made 1 or 0 even into a bool.
    if (from == to && from != VM_TYPE_BOOL) return sp;
    Source source;
    const char* refused = ReadSource(from, sp, source);
    const VMOperand result = refused ? VMOperand{} : Convert(source, to);
    // A string handed on keeps the reference the source held.
    if (!(result.type == VM_TYPE_STRING && source.type == VM_TYPE_STRING && result.s == source.s)) VM_ReleaseCell(from, sp);
    uint8_t* out = sp + VM_SlotSize(from) - VM_SlotSize(to);
    if (refused) {
        VM_PutBlank(to, out);
        // Only the object model's reads leave a variable unset: its code may catch the error.
        if (refused == kUnsetSource) JS_ThrowReferenceError(refused);
        else VM_Fail(frame, "%s", refused);
        return out;
    }
    VM_PutResult(to, out, result);
    return out;
}
