// external_call through libffi beside a direct C call of the same function: the C library's
// hypot, defined from libm as a script would define it. The difference is what a call of a
// native function costs a script beyond the function itself (argument copies, the definition's
// checks and libffi's frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "Bench_Report.h"
#include "core/Value_Script.h"
#include "platform/External_Functions.h"

namespace {

int32_t DefineHypot() {
    static const int32_t id = [] {
        const int32_t kinds[2] = {EXTERNAL_KIND_REAL, EXTERNAL_KIND_REAL};
        return DLL_Define("libm.so.6", "hypot", 0, 2, kinds, false);
    }();
    return id;
}

void BM_ExternalCall(benchmark::State& state) {
    const int32_t id = DefineHypot();
    if (id < 0) {
        state.SkipWithError("libm.so.6 has no hypot");
        return;
    }
    ScriptValue args[3] = {ScriptValue::FromReal(id), ScriptValue::FromReal(3), ScriptValue::FromReal(4)};
    ScriptValue result;
    for (auto _ : state) {
        External_Call(result, nullptr, nullptr, 3, args);
        benchmark::ClobberMemory();
    }
    if (result.real != 5) state.SkipWithError(("external_call gave " + std::to_string(result.real)).c_str());
}
BENCHMARK(BM_ExternalCall);

void BM_DirectCall(benchmark::State& state) {
    double a = 3, b = 4;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        double r = std::hypot(a, b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_DirectCall);

}  // namespace

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    Bench_PrintRatios("time per call over the direct call's",
                      {{"external_call", Bench_Ratio(reporter.nanoseconds, "BM_ExternalCall", "BM_DirectCall")}});
    return 0;
}
