// A builtin called by id through the call gate, as compiled code calls it: the arguments are
// pointers to values, the result a value the gate releases before each call.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class Bench_Gate {
public:
    // The builtin must be registered; a missing name calls nothing and yields undefined. The id
    // is checked once here, as compiled code resolves its names once and then calls by id.
    explicit Bench_Gate(const char* name) {
        if (!Code_Function_Find(name, id_) || id_ >= Code_Function_Table().count) id_ = FUNCTION_ID_NONE;
    }
    ~Bench_Gate() { result_.FreePayload(); }
    Bench_Gate(const Bench_Gate&) = delete;
    Bench_Gate& operator=(const Bench_Gate&) = delete;

    const ScriptValue& Call(int32_t argc, ScriptValue** args) {
        if (id_ < 0) return result_;
        return Code_CallBuiltin(nullptr, nullptr, result_, argc, id_, args);
    }
    const ScriptValue& Call(std::initializer_list<ScriptValue*> args) {
        return Call(int32_t(args.size()), const_cast<ScriptValue**>(args.begin()));
    }

private:
    ScriptValue result_ = ScriptValue::OfKind(VALUE_UNDEFINED);
    int32_t id_ = FUNCTION_ID_NONE;
};
