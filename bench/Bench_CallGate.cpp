// Cost of calling a two-argument builtin: through the call gate by index, as compiled code does;
// as a direct C++ call of the same routine; and, for scale, Lua 5.4 calling a C function that
// does the same work. Each iteration makes kCalls calls, so the figures are per batch and the
// items rate is calls per second. The Lua batch is a Lua loop, so it includes Lua's own loop
// instructions, as compiled code's loop is included in the other two. Medians of five runs; the
// last line gives the gate's time over the direct call's.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>

#include "Bench_Lua.h"
#include "Bench_Report.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"

namespace {

constexpr int32_t kCalls = 1000;

// The routine under test: reads two reals, answers their sum.
__attribute__((noinline)) void Builtin_Add2(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.kind = VALUE_REAL;
    result.real = Arg_GetReal(args, 0) + Arg_GetReal(args, 1);
}

int LuaAdd2(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
    return 1;
}

void BM_CallGate(benchmark::State& state) {
    Code_Function_Free();
    const int32_t index = Code_Function_Add("add2", Builtin_Add2, 2, 0) - 1;
    ScriptValue a = ScriptValue::FromReal(1.25);
    ScriptValue b = ScriptValue::FromReal(0);
    ScriptValue* args[] = {&a, &b};
    ScriptValue result;
    for (auto _ : state) {
        for (int32_t k = 0; k < kCalls; ++k) {
            b.real = k;
            Code_CallBuiltin(nullptr, nullptr, result, 2, index, args);
            benchmark::DoNotOptimize(result.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
    Code_Function_Free();
}

void BM_DirectCall(benchmark::State& state) {
    ScriptValue args[2] = {ScriptValue::FromReal(1.25), ScriptValue::FromReal(0)};
    ScriptValue result;
    for (auto _ : state) {
        for (int32_t k = 0; k < kCalls; ++k) {
            args[1].real = k;
            Builtin_Add2(result, nullptr, nullptr, 2, args);
            benchmark::DoNotOptimize(result.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_LuaCallsC(benchmark::State& state) {
    Bench_LuaBatch(state, "function batch(n) local r = 0 for k = 1, n do r = add2(1.25, k) end return r end", kCalls,
                   [](lua_State* L) { lua_register(L, "add2", LuaAdd2); });
}

}  // namespace

BENCHMARK(BM_CallGate);
BENCHMARK(BM_DirectCall);
BENCHMARK(BM_LuaCallsC);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    const auto& ns = reporter.nanoseconds;
    Bench_PrintRatios("time per call over the direct call's",
                      {{"gate", Bench_Ratio(ns, "BM_CallGate", "BM_DirectCall")},
                       {"Lua 5.4 calling C", Bench_Ratio(ns, "BM_LuaCallsC", "BM_DirectCall")}});
    return 0;
}
