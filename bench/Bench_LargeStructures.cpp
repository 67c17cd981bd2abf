// Structures that grow large, where a cost per element that grows with the size shows: one script
// object of 50,000, 100,000 and 200,000 members read by JSON.parse beside json_decode of the same
// text into a ds map; as many names put into one object and read back, beside a Lua 5.4 table;
// and a runner array grown to 30,000 elements one index at a time, beside a Lua table grown the
// same way. Figures are medians of five runs, in time per iteration (the whole structure); the
// last lines give how each grows from 50,000 members to 200,000 (4 where the cost per member
// stays the same) and each engine figure over its peer's.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "Bench_Lua.h"
#include "Bench_Model.h"
#include "Bench_Report.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Value_Script.h"
#include "data/DS_Pool.h"
#include "data/Json_Convert.h"
#include "script/JS_ErrorFamily.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

constexpr int32_t kArrayLength = 30000;

std::string MemberName(int64_t k) { return "member" + std::to_string(k); }

// {"member0":0,"member1":1,...}
std::string ObjectText(int64_t members) {
    std::string text = "{";
    for (int64_t k = 0; k < members; ++k) {
        if (k) text += ',';
        text += '"' + MemberName(k) + "\":" + std::to_string(k);
    }
    return text + "}";
}

void BM_JsonParseMembers(benchmark::State& state) {
    const std::string source = ObjectText(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        StartModel();
        ScopedValue text;
        text->SetString(source.c_str());
        ScopedValue result;
        state.ResumeTiming();
        JS_JSON_Parse(*result, nullptr, nullptr, 1, &*text);
        benchmark::DoNotOptimize(result->obj);
    }
    StartModel();
}

void BM_JsonDecodeMembers(benchmark::State& state) {
    const std::string source = ObjectText(state.range(0));
    for (auto _ : state) {
        const int32_t map = Json_DecodeText(source.c_str());
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        DS_ResetState();
        state.ResumeTiming();
    }
}

void BM_ModelManyNames(benchmark::State& state) {
    std::vector<std::string> names;
    for (int64_t k = 0; k < state.range(0); ++k) names.push_back(MemberName(k));
    ScriptValue read = ScriptValue::OfKind(VALUE_UNDEFINED);
    for (auto _ : state) {
        state.PauseTiming();
        StartModel();
        QxObjectBase* object = JS_NewObject();
        state.ResumeTiming();
        for (size_t k = 0; k < names.size(); ++k)
            JS_PutValue(object, names[k].c_str(), ScriptValue::FromReal(double(k)), JS_FLAGS_ALL);
        double sum = 0;
        for (const std::string& name : names) {
            JS_GetValue(object, read, name.c_str());
            sum += read.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    StartModel();
}

void BM_LuaManyNames(benchmark::State& state) {
    Bench_LuaBatch(state,
                   ("local names = {} for k = 0, " + std::to_string(state.range(0) - 1) +
                    " do names[k + 1] = 'member' .. k end\n"
                    "function batch(n) local t = {} for k = 1, #names do t[names[k]] = k end\n"
                    "local sum = 0 for k = 1, #names do sum = sum + t[names[k]] end return sum end")
                       .c_str(),
                   1);
}

void BM_ArrayGrowByIndex(benchmark::State& state) {
    for (auto _ : state) {
        ScriptValue array;
        for (int32_t j = 0; j < kArrayLength; ++j) ScriptValue_SetElement(array, ScriptValue::FromReal(j), j);
        benchmark::DoNotOptimize(array.arr);
        array.FreePayload();
    }
}

void BM_LuaArrayGrowByIndex(benchmark::State& state) {
    Bench_LuaBatch(state,
                   ("function batch(n) local t = {} for k = 1, " + std::to_string(kArrayLength) +
                    " do t[k] = k end return #t end")
                       .c_str(),
                   1);
}

}  // namespace

BENCHMARK(BM_JsonParseMembers)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDecodeMembers)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelManyNames)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaManyNames)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayGrowByIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaArrayGrowByIndex)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    const auto& ns = reporter.nanoseconds;
    Bench_PrintRatios("time of 200,000 members over that of 50,000, 4 where each member costs the same",
                      {{"JSON.parse", Bench_Ratio(ns, "BM_JsonParseMembers/200000", "BM_JsonParseMembers/50000")},
                       {"json_decode", Bench_Ratio(ns, "BM_JsonDecodeMembers/200000", "BM_JsonDecodeMembers/50000")}});
    Bench_PrintRatios("JSON.parse time over json_decode time of the same text",
                      {{"50,000 members", Bench_Ratio(ns, "BM_JsonParseMembers/50000", "BM_JsonDecodeMembers/50000")},
                       {"100,000 members", Bench_Ratio(ns, "BM_JsonParseMembers/100000", "BM_JsonDecodeMembers/100000")},
                       {"200,000 members", Bench_Ratio(ns, "BM_JsonParseMembers/200000", "BM_JsonDecodeMembers/200000")}});
    Bench_PrintRatios("engine's time over Lua 5.4's",
                      {{"200,000 names put and read", Bench_Ratio(ns, "BM_ModelManyNames/200000", "BM_LuaManyNames/200000")},
                       {"array grown to 30,000 by index", Bench_Ratio(ns, "BM_ArrayGrowByIndex", "BM_LuaArrayGrowByIndex")}});
    StopModel();
    return 0;
}
