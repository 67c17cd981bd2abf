// A stand-in interpreter for the model's tests: it records what the model asks it to run and
// plays the running frames, with their call records and try hooks, as plain records.
#pragma once
#include <functional>
#include <vector>

#include "core/Code_Support.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "script/JS_Interpreter.h"

namespace scripttest {

struct FakeRecord {
    TryHook* hooks = nullptr;
    int64_t position = 0;
};

struct FakeFrame {
    QxObjectBase* locals = nullptr;
    int32_t localsHold = 0;
    FakeFrame* caller = nullptr;
    std::vector<FakeRecord> records{FakeRecord{}};  // the base record first
    int32_t pc = -1;
    int32_t pops = 0;
};

// One run of code as the model asked for it.
struct FakeRun {
    CCode* code;
    QxObjectBase* self;
    QxObjectBase* locals;
    int32_t argc;
    QxObjectBase* arguments;
};

struct FakeVM {
    static inline std::vector<FakeRun> runs;
    static inline FakeFrame* current = nullptr;
    // What running a code does; by default nothing.
    static inline std::function<void(const FakeRun&, ScriptValue* result, ScriptValue* args)> body;

    static void Install() {
        runs.clear();
        current = nullptr;
        body = nullptr;
        JS_InterpreterHooks hooks{};
        hooks.execCode = [](CCode* code, CInstance* self, CInstance*, ScriptValue* result, QxObjectBase* locals,
                            int32_t argc, ScriptValue* args, QxObjectBase* arguments) {
            runs.push_back({code, reinterpret_cast<QxObjectBase*>(self), locals, argc, arguments});
            if (body) body(runs.back(), result, args);
        };
        hooks.newScopeObject = [] { return QxObjectBase_Create(4, VALUE_UNSET, true); };
        hooks.currentFrame = [] { return reinterpret_cast<JS_Frame*>(current); };
        hooks.enclosingFrame = [](JS_Frame* f) { return reinterpret_cast<JS_Frame*>(Of(f)->caller); };
        hooks.locals = [](JS_Frame* f) { return Of(f)->locals; };
        hooks.holdLocals = [](JS_Frame* f) { ++Of(f)->localsHold; };
        hooks.callDepth = [](JS_Frame* f) { return int32_t(Of(f)->records.size()) - 1; };
        hooks.tryHooks = [](JS_Frame* f) { return &Of(f)->records.back().hooks; };
        hooks.popCallRecord = [](JS_Frame* f) {
            FakeFrame* frame = Of(f);
            FreeHooks(frame->records.back());
            const int64_t position = frame->records.back().position + 100;  // where the caller stood
            frame->records.pop_back();
            ++frame->pops;
            return position;
        };
        hooks.stackPosition = [](JS_Frame* f) { return Of(f)->records.back().position; };
        hooks.setProgramCounter = [](JS_Frame* f, int32_t offset) { Of(f)->pc = offset; };
        JS_InstallInterpreterHooks(hooks);
    }

    static FakeFrame* Of(JS_Frame* f) { return reinterpret_cast<FakeFrame*>(f); }

    static void FreeHooks(FakeRecord& record) {
        while (TryHook* hook = record.hooks) {
            record.hooks = hook->previous;
            delete hook;
        }
    }

    static void Release(FakeFrame& frame) {
        for (FakeRecord& record : frame.records) FreeHooks(record);
    }
};

// A script of the script table whose code object has `argumentCount` arguments.
inline void LoadOneScript(int32_t argumentCount) {
    const ScriptRecord record{true, "fn", -1, "text"};
    Script_LoadRecords(std::span<const ScriptRecord>(&record, 1));
    CScript* script = Script_Get(0);
    script->m_pCode = new CCode(-1, 0);
    script->m_pCode->m_argumentsCount = argumentCount;
}

}  // namespace scripttest
