// The conventions every compiled routine of the game follows, as small operations the routines
// are written in: the stack-trace frame, own variables by slot, another object's variables,
// builtin variables and builtin functions by the ids the runner resolved, direct script calls,
// literals, truth and the comparisons with the runtime's epsilon.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/Code_Support.h"
#include "core/Value_Script.h"
#include "game/Game_Names.h"

class CInstance;

namespace game {

extern StackTraceFrame* g_chainHead;

// Links the routine onto the game's chain for its body: `Frame frame("vsl_Script_audio_play")`,
// then frame.Line(n) before statement n.
class Frame : public StackTraceScope {
public:
    explicit Frame(const char* name) : StackTraceScope(g_chainHead, name) {}
};

// A value the routine owns for a while: released when it goes.
class Value {
public:
    Value() : value_(ScriptValue::OfKind(VALUE_UNDEFINED)) {}
    explicit Value(double real) : value_(ScriptValue::FromReal(real)) {}
    // A string literal: a new string made from the text, at each use.
    static Value Text(const char* text);
    // A copy that holds its own references.
    static Value Copy(const ScriptValue& source);
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { value_.FreePayload(); }

    ScriptValue& operator*() { return value_; }
    ScriptValue* operator->() { return &value_; }
    ScriptValue* get() { return &value_; }
    double Real() { return value_.AsReal(); }

private:
    ScriptValue value_;
};

// An argument: a real literal, or a value the routine has. Implicit, so that a call reads as
// Call(self, other, f_round, {x}).
class Arg {
public:
    Arg(double literal) : literal_(ScriptValue::FromReal(literal)) {}
    Arg(ScriptValue& value) : pointer_(&value) {}
    Arg(const Value& value) : pointer_(const_cast<Value&>(value).get()) {}
    ScriptValue* get() const { return pointer_ ? pointer_ : const_cast<ScriptValue*>(&literal_); }

private:
    ScriptValue literal_{};
    ScriptValue* pointer_ = nullptr;
};

// The most arguments a routine passes in one call.
inline constexpr int32_t kMaxArguments = 16;

// ---- variables ----

ScriptValue& Own(CInstance* self, OwnSlot slot);
double OwnReal(CInstance* self, OwnSlot slot);
void SetOwn(CInstance* self, OwnSlot slot, const ScriptValue& value);
void SetOwn(CInstance* self, OwnSlot slot, double real);
// Element `index` (truncated) of an own array variable; real 0 when the element cannot be read.
Value OwnElement(CInstance* self, OwnSlot slot, double index);
double OwnElementReal(CInstance* self, OwnSlot slot, double index);
void SetOwnElement(CInstance* self, OwnSlot slot, double index, const ScriptValue& value);
void SetOwnElement(CInstance* self, OwnSlot slot, double index, double real);
// own variable += amount.
void AddOwn(CInstance* self, OwnSlot slot, double amount);

// object.variable: the first live instance's, undefined (0 as a real) when none lives.
Value ObjectVar(int32_t object, OwnSlot slot);
double ObjectReal(int32_t object, OwnSlot slot);
Value ObjectElement(int32_t object, OwnSlot slot, int32_t index);
// Written on every live instance of the object.
void SetObjectVar(int32_t object, OwnSlot slot, const ScriptValue& value);
void SetObjectVar(int32_t object, OwnSlot slot, double real);
void SetObjectElement(int32_t object, OwnSlot slot, int32_t index, const ScriptValue& value);

// A builtin variable; `index` for alarm[n], else none.
Value Get(CInstance* self, BuiltinVar variable, int32_t index = ARRAY_INDEX_NONE);
void Set(CInstance* self, BuiltinVar variable, const ScriptValue& value, int32_t index = ARRAY_INDEX_NONE);

// alarm[n] := steps.
void SetAlarm(CInstance* self, int32_t alarm, double steps);
// room := index: the change happens at the end of the frame.
void GotoRoom(CInstance* self, double room);
double RoomWidth(CInstance* self);
double RoomHeight(CInstance* self);

// ---- calls ----

Value Call(CInstance* self, CInstance* other, Builtin builtin, std::initializer_list<Arg> args = {});
// The same with an argument array the caller made.
Value CallWith(CInstance* self, CInstance* other, Builtin builtin, int32_t argc, ScriptValue** argv);
// A script called directly, with a fresh undefined result holder.
Value CallScript(CompiledScriptRoutine script, CInstance* self, CInstance* other, std::initializer_list<Arg> args = {});
// The argument a script was given, or undefined past the ones it got.
ScriptValue& Argument(int32_t argc, ScriptValue** argv, int32_t k);

// choose(...): a copy of one of them at random.
Value Choose(std::initializer_list<Arg> args);

// ---- truth and comparison ----

bool Truth(ScriptValue& value);
inline bool Truth(Value&& value) { return Truth(*value); }
// Reals compared within the runtime's epsilon.
bool Eq(double a, double b);
bool Lt(double a, double b);
bool Ge(double a, double b);
inline bool Gt(double a, double b) { return Lt(b, a); }
inline bool Le(double a, double b) { return Ge(b, a); }
// Any two values: the runtime's comparison, reals within the epsilon.
bool Same(ScriptValue& a, ScriptValue& b);
// v moved a 1/`parts` of the way to target: the easing of everything that glides.
inline double Ease(double v, double target, double parts) { return v + (target - v) / parts; }
// A switch's case: the value truncated to an integer.
int32_t CaseOf(double value);

}  // namespace game
