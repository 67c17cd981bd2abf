// Value operations as compiled code uses them, beside the same loops in Lua 5.4 (and LuaJIT where
// it is installed) as the yardstick of a dynamic-value runtime. Both sides: nanoseconds per loop
// iteration, medians of five rounds that take turns with the peers, on one clock.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bench_Lua.h"
#include "core/Value_Ops.h"
#include "core/Value_Script.h"

namespace {

// x = x * k + h
void RealArithmetic(benchmark::State& state) {
    ScriptValue x = ScriptValue::FromReal(1.0), k = ScriptValue::FromReal(1.0000001), h = ScriptValue::FromReal(0.5);
    for (auto _ : state) {
        ScriptValue product = ScriptValue_Multiply(x, k);
        x = ScriptValue_Add(product, h);  // reals hold no references: a bit copy is a full copy
        benchmark::DoNotOptimize(x);
    }
}

// s = s + i, the loop counter a real as script loop counters are
void RealSum(benchmark::State& state) {
    ScriptValue s = ScriptValue::FromReal(0);
    double i = 0;
    for (auto _ : state) {
        ScriptValue counter = ScriptValue::FromReal(i);
        s = ScriptValue_Add(s, counter);
        i += 1;
        benchmark::DoNotOptimize(s);
    }
}

// if (a < b) within the math epsilon
void Comparison(benchmark::State& state) {
    ScriptValue a = ScriptValue::FromReal(0.3), b = ScriptValue::FromReal(0.1 + 0.2);
    int64_t below = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        if (ScriptValue_Compare(a, b, 1e-10) < 0) ++below;
    }
    benchmark::DoNotOptimize(below);
}

// s = a + b of two short strings
void StringConcatenation(benchmark::State& state) {
    ScopedValue a, b, s;
    a->InitString("ab");
    b->InitString("cd");
    for (auto _ : state) {
        ScriptValue joined = ScriptValue_Add(*a, *b);
        s->FreePayload();
        *s = joined;  // takes over the new string's reference
        benchmark::DoNotOptimize(s->str);
    }
}

// t[i % 1000] = i
void ArrayElementWrites(benchmark::State& state) {
    ScopedValue t;
    int32_t i = 0;
    for (auto _ : state) {
        ScriptValue_SetElement(*t, ScriptValue::FromReal(i), i % 1000);
        ++i;
    }
    benchmark::DoNotOptimize(t->arr);
}

struct Loop {
    const char* name;
    void (*run)(benchmark::State&);
};
const Loop kLoops[] = {
    {"real arithmetic", RealArithmetic},
    {"real sum", RealSum},
    {"comparison", Comparison},
    {"string concatenation", StringConcatenation},
    {"array element writes", ArrayElementWrites},
};

// The same loops. The comparison is the engine's: equal within the epsilon, else the sign of the
// difference, written out as the engine computes it (no library call).
const char* kLuaScript = R"lua(
local N = 2000000
report("real arithmetic", N, function(n)
  local x, k, h = 1.0, 1.0000001, 0.5
  for i = 1, n do x = x * k + h end
  SINK = x
end)
report("real sum", N, function(n)
  local s = 0.0
  for i = 0, n - 1 do s = s + i end
  SINK = s
end)
report("comparison", N, function(n)
  local a, b, eps, below = 0.3, 0.1 + 0.2, 1e-10, 0
  for i = 1, n do
    local d = a - b
    if not (d <= eps and d >= -eps) and d < 0 then below = below + 1 end
  end
  SINK = below
end)
report("string concatenation", N, function(n)
  local a, b, s = "ab", "cd", nil
  for i = 1, n do s = a .. b end
  SINK = s
end)
report("array element writes", N, function(n)
  local t = {}
  for i = 0, n - 1 do t[i % 1000 + 1] = i end
  SINK = t
end)
)lua";

}  // namespace

int main(int argc, char** argv) {
    std::vector<Bench_Row> rows;
    for (const Loop& loop : kLoops) {
        benchmark::RegisterBenchmark(loop.name, loop.run);
        rows.push_back({loop.name});
    }
    Bench_RunBesideLua(argc, argv, "ns per iteration", rows, kLuaScript);
    return 0;
}
