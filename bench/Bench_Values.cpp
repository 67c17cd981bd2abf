// Value operations as compiled code uses them, timed beside the same loops in Lua 5.4 as a
// yardstick for a dynamic-value runtime. Lua runs as a subprocess and times itself with
// os.clock; both figures are nanoseconds per loop iteration.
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

// s = a + b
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
    {"comparison", Comparison},
    {"string concatenation", StringConcatenation},
    {"array element writes", ArrayElementWrites},
};

// The same four loops, printing "name=nanoseconds per iteration" lines.
const char* kLuaScript = R"lua(
local N = 5000000
local function report(name, f)
  local t0 = os.clock()
  f()
  print(name .. "=" .. ((os.clock() - t0) * 1e9 / N))
end
report("real arithmetic", function()
  local x, k, h = 1.0, 1.0000001, 0.5
  for i = 1, N do x = x * k + h end
  SINK = x
end)
report("comparison", function()
  local a, b, eps, abs, below = 0.3, 0.1 + 0.2, 1e-10, math.abs, 0
  for i = 1, N do
    local d = a - b
    if not (eps >= abs(d)) and d < 0 then below = below + 1 end
  end
  SINK = below
end)
report("string concatenation", function()
  local a, b, s = "ab", "cd", nil
  for i = 1, N do s = a .. b end
  SINK = s
end)
report("array element writes", function()
  local t = {}
  for i = 0, N - 1 do t[i % 1000 + 1] = i end
  SINK = t
end)
)lua";

}  // namespace

int main(int argc, char** argv) {
    for (const Loop& loop : kLoops) benchmark::RegisterBenchmark(loop.name, loop.run);
    benchmark::Initialize(&argc, argv);
    Bench_CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<std::string> names;
    for (const Loop& loop : kLoops) names.push_back(loop.name);
    Bench_PrintSideBySide("ns per iteration", names, reporter.nanoseconds, Bench_RunLua(kLuaScript));
    return 0;
}
