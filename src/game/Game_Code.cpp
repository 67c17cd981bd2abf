/*
 * Turns the short operations the game's routines are written in into calls on the runtime. Own
 * variables are reached by slot through the game services, other objects' through slot getters and
 * setters there, and builtin variables through the runtime's table of getters and setters. Calls
 * gather their arguments as pointers, hand over an undefined holder for the result and return it
 * as an owning `Value`. Comparisons of reals read the runtime's epsilon each time, so they follow
 * its current setting.
 */
#include "game/Game_Code.h"

#include <cmath>
#include <utility>

#include "core/Code_Builtins.h"
#include "core/Math_Random.h"
#include "core/Math_State.h"
#include "core/Value_Convert.h"
#include "core/Value_Ops.h"
#include "core/Variable_BuiltIn.h"
#include "game/Game_Link.h"
#include "game/Game_Services.h"

namespace game {

namespace {

// The pointers a call hands over, literals pointing at their own copies.
struct ArgumentArray {
    // The pointers lead into the `Arg` objects or the values behind them, so the array must not
    // outlive the list it was built from. Arguments past `kMaxArguments` are dropped.
    explicit ArgumentArray(std::initializer_list<Arg> args) {
        for (const Arg& arg : args)
            if (count < kMaxArguments) pointers[count++] = arg.get();
    }
    ScriptValue* pointers[kMaxArguments] = {};
    int32_t count = 0;
};

int32_t ElementIndex(double index) { return Value_RealToInt32(index); }

}  // namespace

// Head of the chain that each `Frame` links itself onto, shared by all the game's routines.
StackTraceFrame* g_chainHead = nullptr;

// ---- values ----

Value Value::Text(const char* text) {
    Value value;
    value.value_.InitString(text);
    return value;
}

Value Value::Copy(const ScriptValue& source) {
    Value value;
    value.value_.Assign(source);
    return value;
}

// The source is left undefined, so its destructor doesn't release the payload that now belongs
// here.
Value::Value(Value&& other) noexcept : value_(std::exchange(other.value_, ScriptValue::OfKind(VALUE_UNDEFINED))) {}

Value& Value::operator=(Value&& other) noexcept {
    // Without this test, a self-move would free the payload and then put the freed one back.
    if (this != &other) {
        value_.FreePayload();
        value_ = std::exchange(other.value_, ScriptValue::OfKind(VALUE_UNDEFINED));
    }
    return *this;
}

// ---- own variables ----

ScriptValue& Own(CInstance* self, OwnSlot slot) { return *GameServices_Get().ownSlot(self, slot); }

double OwnReal(CInstance* self, OwnSlot slot) { return Own(self, slot).AsReal(); }

void SetOwn(CInstance* self, OwnSlot slot, const ScriptValue& value) { Own(self, slot).Assign(value); }

void SetOwn(CInstance* self, OwnSlot slot, double real) { SetOwn(self, slot, ScriptValue::FromReal(real)); }

Value OwnElement(CInstance* self, OwnSlot slot, double index) {
    const ScriptValue* element = Own(self, slot).ElementAt(ElementIndex(index));
    return element ? Value::Copy(*element) : Value(0);
}

double OwnElementReal(CInstance* self, OwnSlot slot, double index) { return OwnElement(self, slot, index).Real(); }

void SetOwnElement(CInstance* self, OwnSlot slot, double index, const ScriptValue& value) {
    // When no element can be had for writing, the value is dropped silently.
    if (ScriptValue* element = Own(self, slot).ElementForWrite(ElementIndex(index))) element->Assign(value);
}

void SetOwnElement(CInstance* self, OwnSlot slot, double index, double real) {
    SetOwnElement(self, slot, index, ScriptValue::FromReal(real));
}

// The sum is stored as a real, whatever kind the variable held before.
void AddOwn(CInstance* self, OwnSlot slot, double amount) { SetOwn(self, slot, OwnReal(self, slot) + amount); }

// ---- another object's variables ----

Value ObjectElement(int32_t object, OwnSlot slot, int32_t index) {
    Value value;
    GameServices_Get().getObjectSlot(object, slot, index, *value);
    return value;
}

// `ARRAY_INDEX_NONE` addresses the variable itself instead of one of its elements.
Value ObjectVar(int32_t object, OwnSlot slot) { return ObjectElement(object, slot, ARRAY_INDEX_NONE); }

double ObjectReal(int32_t object, OwnSlot slot) { return ObjectVar(object, slot).Real(); }

void SetObjectElement(int32_t object, OwnSlot slot, int32_t index, const ScriptValue& value) {
    ScriptValue copy = value;  // the writer copies by the value's rules and keeps nothing of this one
    GameServices_Get().setObjectSlot(object, slot, index, copy);
}

void SetObjectVar(int32_t object, OwnSlot slot, const ScriptValue& value) {
    SetObjectElement(object, slot, ARRAY_INDEX_NONE, value);
}

void SetObjectVar(int32_t object, OwnSlot slot, double real) { SetObjectVar(object, slot, ScriptValue::FromReal(real)); }

// ---- builtin variables ----

Value Get(CInstance* self, BuiltinVar variable, int32_t index) {
    Value value;
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(BuiltinVariableId(variable));
    // A variable without an entry or getter leaves the result undefined.
    if (entry && entry->getter) entry->getter(self, index, value.get());
    return value;
}

void Set(CInstance* self, BuiltinVar variable, const ScriptValue& value, int32_t index) {
    const BuiltinVariable* entry = Variable_BuiltIn_Entry(BuiltinVariableId(variable));
    // Writes to a variable without an entry or setter are ignored.
    if (!entry || !entry->setter) return;
    ScriptValue copy = value;  // setters copy what they keep
    entry->setter(self, index, &copy);
}

void SetAlarm(CInstance* self, int32_t alarm, double steps) { Set(self, v_alarm, ScriptValue::FromReal(steps), alarm); }

void GotoRoom(CInstance* self, double room) { Set(self, v_room, ScriptValue::FromReal(room)); }

double RoomWidth(CInstance* self) { return Get(self, v_room_width).Real(); }
double RoomHeight(CInstance* self) { return Get(self, v_room_height).Real(); }

// ---- calls ----

Value Call(CInstance* self, CInstance* other, Builtin builtin, std::initializer_list<Arg> args) {
    ArgumentArray array(args);
    return CallWith(self, other, builtin, array.count, array.pointers);
}

Value CallWith(CInstance* self, CInstance* other, Builtin builtin, int32_t argc, ScriptValue** argv) {
    // Starts undefined, which is what the caller gets if the builtin stores no result.
    Value result;
    Code_CallBuiltin(self, other, *result, argc, BuiltinId(builtin), argv);
    return result;
}

Value CallScript(CompiledScriptRoutine script, CInstance* self, CInstance* other, std::initializer_list<Arg> args) {
    ArgumentArray array(args);
    Value result;
    script(self, other, *result, array.count, array.pointers);
    return result;
}

ScriptValue& Argument(int32_t argc, ScriptValue** argv, int32_t k) {
    // One holder serves every absent argument, so scripts must only read it: a value written here
    // would show up in later calls.
    static ScriptValue missing = ScriptValue::OfKind(VALUE_UNDEFINED);
    // Only the upper end is tested, so `k` must be 0 or more.
    return k < argc && argv && argv[k] ? *argv[k] : missing;
}

Value Choose(std::initializer_list<Arg> args) {
    ArgumentArray array(args);
    Value result;
    Math_Choose(*result, array.count, array.pointers);
    return result;
}

// ---- truth and comparison ----

bool Truth(ScriptValue& value) { return value.AsReal() > 0.5; }

// A difference of exactly the epsilon still counts as equal. With an epsilon of 0.001, say, 1 and
// 1.0005 differ by 0.0005: `Eq` and `Ge` hold and `Lt` doesn't. For ordinary numbers exactly one
// of `Lt` and `Ge` is true; with a NaN all three are false.
bool Eq(double a, double b) { return std::fabs(a - b) <= Math_GetEpsilon(); }
bool Lt(double a, double b) { return a - b < -Math_GetEpsilon(); }
bool Ge(double a, double b) { return a - b >= -Math_GetEpsilon(); }

bool Same(ScriptValue& a, ScriptValue& b) { return ScriptValue_Compare(a, b, Math_GetEpsilon()) == 0; }

// Drops the fraction, so 2.9 selects case 2.
int32_t CaseOf(double value) { return Value_RealToInt32(value); }

}  // namespace game
