/*
 * Plays the part of a compiled game so that tests can drive the runtime's calling, error, stack
 * trace and with-loop code. The game's routines are plain functions in a link table handed to the
 * runtime; they push trace frames, call builtins through resolved references and write what they
 * saw to one global log. Session resets the runtime, installs the table, registers builtins,
 * resolves the references and then loads the scripts, in that order. Tests choose the with target
 * and raise mode, run code and read the log. All of this state is global, so one Session at a time
 * may exist.
 */
#include "common/TestGame_Code.h"

#include "common/Test_InstanceWorld.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/Function_Lookup.h"
#include "core/Object_Base.h"
#include "core/Options_Runner.h"
#include "core/Script_Builtins.h"
#include "core/Script_Table.h"
#include "image/Image_OptionsChunk.h"
#include "instance/Code_With.h"
#include "runner/Runner_Loop.h"

namespace testgame {
namespace {

struct GameState {
    Log log;
    int32_t withTarget = -3;
    RaiseMode raiseMode = kReport;
};
GameState g_game;

// ---- what the compiled game owns ----

StackTraceFrame* g_chainHead = nullptr;

SymbolRef g_refTestRaise{"test_raise", 0};
SymbolRef g_refScriptExecute{"script_execute", 0};
SymbolRef* const g_builtinRefs[] = {&g_refTestRaise, &g_refScriptExecute, nullptr};
SymbolRef* const g_variableRefs[] = {nullptr};

// Literals passed as arguments are static constants.
const ScriptValue kOne = ScriptValue::FromReal(1);
const ScriptValue kTwo = ScriptValue::FromReal(2);
const ScriptValue kThree = ScriptValue::FromReal(3);
const ScriptValue kZero = ScriptValue::FromReal(0);

// A missing argument reads as the shared constant 0. The const is cast away just to fit the
// argument type, so what comes from here must be read and not written.
ScriptValue* Arg(int32_t argc, ScriptValue** argv, int32_t k) {
    return k < argc ? argv[k] : const_cast<ScriptValue*>(&kZero);
}

ScriptValue& vsl_Script_scr_raise(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                  ScriptValue** argv) {
    StackTraceScope frame(g_chainHead, "vsl_Script_scr_raise");
    frame.Line(3);
    ScriptValue* args[] = {Arg(argc, argv, 0), Arg(argc, argv, 1)};
    ScriptValue callResult = ScriptValue::OfKind(VALUE_UNDEFINED);
    // The reference's id starts at 0 and is filled in by ResolveBuiltinRefs, so this call needs a
    // Session set up first.
    Code_CallBuiltin(self, other, callResult, 2, g_refTestRaise.id, args);
    callResult.FreePayload();
    return result;
}

ScriptValue& vsl_Script_scr_sum(CInstance*, CInstance*, ScriptValue& result, int32_t argc, ScriptValue** argv) {
    StackTraceScope frame(g_chainHead, "vsl_Script_scr_sum");
    frame.Line(1);
    // Records what the runtime holds as the current argument count, which is separate from the
    // argc passed to this routine.
    g_game.log.argumentCounts.push_back(Script_CurrentArguments().count);
    double sum = 0;
    for (int32_t k = 0; k < argc; ++k) sum += argv[k]->AsReal();
    result.FreePayload();
    result = ScriptValue::FromReal(sum);
    return result;
}

// Sets no line on its own frame before calling scr_raise, which gives a trace with a frame lacking
// a line between two that have one.
ScriptValue& vsl_Script_scr_noline(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                   ScriptValue** argv) {
    StackTraceScope frame(g_chainHead, "vsl_Script_scr_noline");
    ScriptValue inner = ScriptValue::OfKind(VALUE_UNDEFINED);
    vsl_Script_scr_raise(self, other, inner, argc, argv);
    inner.FreePayload();
    return result;
}

ScriptValue& vsl_Script_scr_nested(CInstance* self, CInstance* other, ScriptValue& result, int32_t argc,
                                   ScriptValue** argv) {
    StackTraceScope frame(g_chainHead, "vsl_Script_scr_nested");
    frame.Line(1);
    // script_execute takes the script's index first, so 1, 2 and 3 are what scr_sum adds up to 6.
    ScriptValue index = ScriptValue::FromReal(kScrSum);
    ScriptValue* args[] = {&index, const_cast<ScriptValue*>(&kOne), const_cast<ScriptValue*>(&kTwo),
                           const_cast<ScriptValue*>(&kThree)};
    ScriptValue sum = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_CallBuiltin(self, other, sum, 4, g_refScriptExecute.id, args);
    frame.Line(2);
    // Read after the inner script has returned, to show whether the current arguments are again
    // those of this script and not the three of scr_sum.
    const ScriptArguments& now = Script_CurrentArguments();
    g_game.log.nestedAfter.push_back(ScriptValue::FromReal(now.count));
    ScriptValue first = ScriptValue::OfKind(VALUE_UNDEFINED);
    if (now.count > 0) first.Assign(now.values[0]);
    // first isn't freed here: the log keeps it, and Session releases the log's values.
    g_game.log.nestedAfter.push_back(first);
    result.FreePayload();
    result = ScriptValue::FromReal(sum.AsReal() + Arg(argc, argv, 0)->AsReal());
    sum.FreePayload();
    return result;
}

ScriptValue& vsl_Script_scr_write(CInstance*, CInstance*, ScriptValue& result, int32_t argc, ScriptValue** argv) {
    StackTraceScope frame(g_chainHead, "vsl_Script_scr_write");
    frame.Line(1);
    ScriptValue* slot = Script_ArgumentSlotForWrite(Arg(argc, argv, 0)->AsInt32());
    g_game.log.writes.push_back(slot != nullptr);
    if (slot) slot->SetString("kept");
    return result;
}

// Calls `script` with the string literal "boom" and the current raise mode.
void RaiseBoom(CompiledScriptRoutine script, CInstance* self, CInstance* other) {
    ScriptValue message;
    message.InitString("boom");
    // The mode travels as a real and is read back as an integer by F_TestRaise; it holds no
    // payload, so only message and result need freeing.
    ScriptValue mode = ScriptValue::FromReal(g_game.raiseMode);
    ScriptValue* args[] = {&message, &mode};
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    script(self, other, result, 2, args);
    result.FreePayload();
    message.FreePayload();
}

void vsl_Object_obj_test_Step_0(CInstance* self, CInstance* other) {
    StackTraceScope frame(g_chainHead, "vsl_Object_obj_test_Step_0");
    frame.Line(2);
    RaiseBoom(vsl_Script_scr_raise, self, other);
}

void vsl_Object_obj_test_Other_11(CInstance* self, CInstance* other) {
    StackTraceScope frame(g_chainHead, "vsl_Object_obj_test_Other_11");
    frame.Line(7);
    RaiseBoom(vsl_Script_scr_noline, self, other);
}

void vsl_Object_obj_test_Other_10(CInstance* self, CInstance* other) {
    StackTraceScope frame(g_chainHead, "vsl_Object_obj_test_Other_10");
    frame.Line(1);
    WithIterator with;
    g_game.log.withCount = with.Begin(self, other, g_game.withTarget);
    // Begin already puts self on the first instance, hence the do loop, and the check keeps an
    // empty target from being visited. End is called in both cases, and the pair logged after it
    // lets a test see whether self and other were restored.
    if (g_game.log.withCount > 0) {
        do {
            frame.Line(2);
            g_game.log.withVisits.emplace_back(self, other);
        } while (with.Next(self));
    }
    with.End(self, other);
    g_game.log.afterWith = {self, other};
}

void vsl_Object_obj_test_Other_2(CInstance*, CInstance*) {
    StackTraceScope frame(g_chainHead, "vsl_Object_obj_test_Other_2");
    frame.Line(1);
    ++g_game.log.initRuns;
}

// Scripts fill the first routine slot and object events the second. The script entries come first
// and in the order of the names in Session, because each script record uses its position as its
// code index.
const CompiledFunctionEntry g_functions[kCodeCount] = {
    {"vsl_Script_scr_raise", vsl_Script_scr_raise, nullptr},
    {"vsl_Script_scr_sum", vsl_Script_scr_sum, nullptr},
    {"vsl_Script_scr_noline", vsl_Script_scr_noline, nullptr},
    {"vsl_Script_scr_nested", vsl_Script_scr_nested, nullptr},
    {"vsl_Script_scr_write", vsl_Script_scr_write, nullptr},
    {"vsl_Object_obj_test_Step_0", nullptr, vsl_Object_obj_test_Step_0},
    {"vsl_Object_obj_test_Other_11", nullptr, vsl_Object_obj_test_Other_11},
    {"vsl_Object_obj_test_Other_10", nullptr, vsl_Object_obj_test_Other_10},
    {"vsl_Object_obj_test_Other_2", nullptr, vsl_Object_obj_test_Other_2},
};

const GameCodeLinkInfo g_link{
    nullptr, 0, 0, 0, kCodeCount, g_variableRefs, g_builtinRefs, g_functions, &g_chainHead,
};

// ---- the runtime's side ----

// test_raise(message, mode): the error a builtin of the runtime would raise.
void F_TestRaise(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* message = Arg_GetString(args, 0);
    switch (Arg_GetInt32(args, 1)) {
        case kRuntimeError:
            // The "%s" keeps percent signs in the message from being read as a format, and a null
            // message becomes an empty one.
            Runtime_Error("%s", message ? message : "");
            break;
        case kReportFatal:
            Error_ReportRuntime(message, true);
            break;
        default:
            Error_ReportRuntime(message, false);
            break;
    }
}

// What the loader does after the second chunk pass.
void ResolveBuiltinRefs() {
    // Both names must be registered by now, as the lookup writes each id straight into its
    // reference.
    for (SymbolRef* const* ref = g_link.builtinRefs; *ref; ++ref) Code_Function_Find((*ref)->name, (*ref)->id);
}

void ResetRuntime() {
    Script_Free();
    Code_ResetState();
    FunctionLookup_Reset();
    Code_Function_Free();
    Runtime_Error_Reset();
    Instance_StandInReset();
    Runner_LoopReset();
    EventContext_Reset();
    Runner_ResetOptions();
    Option_Reset();
    Console_Reset();
}
}  // namespace

const GameCodeLinkInfo& LinkInfo() { return g_link; }

Session::Session() {
    ResetRuntime();
    // Values in the log can own payloads that replacing g_game would lose, so they are released
    // first.
    for (ScriptValue& v : g_game.log.nestedAfter) v.FreePayload();
    g_game = GameState{};
    Code_SetLinkInfo(&g_link);
    Code_Function_Add("test_raise", F_TestRaise, 2, 0);
    Script_RegisterBuiltins();
    ResolveBuiltinRefs();
    const char* names[] = {"scr_raise", "scr_sum", "scr_noline", "scr_nested", "scr_write"};
    std::vector<ScriptRecord> records;
    for (int32_t k = 0; k < kScriptCount; ++k) records.push_back(ScriptRecord{true, names[k], k, nullptr});
    Script_LoadRecords(records);
    Script_Prepare();
}

Session::~Session() {
    for (ScriptValue& v : g_game.log.nestedAfter) v.FreePayload();
    g_game = GameState{};
    ResetRuntime();
}

Log& GameLog() { return g_game.log; }
void SetWithTarget(int32_t target) { g_game.withTarget = target; }
void SetRaiseMode(RaiseMode mode) { g_game.raiseMode = mode; }
StackTraceFrame* ChainHead() { return g_chainHead; }

}  // namespace testgame
