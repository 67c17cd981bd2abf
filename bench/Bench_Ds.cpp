// ds containers timed beside Lua 5.4 tables doing the same work: list add, find and sort, map
// add and find with string and real keys, and grid region operations. Lua runs as a subprocess
// and times itself with os.clock; both figures are nanoseconds per batch, printed side by side.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bench_Lua.h"
#include "core/Random_Well512.h"
#include "core/Value_Script.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"

namespace {
constexpr int kItems = 1000;  // items per list or map batch
constexpr int kSide = 100;    // grid side

ScriptValue Real(double d) { return ScriptValue::FromReal(d); }

// Keys made once, as Lua interns its strings once.
std::vector<ScriptValue>& StringKeys() {
    static std::vector<ScriptValue> keys = [] {
        std::vector<ScriptValue> made(kItems);
        for (int i = 0; i < kItems; ++i) {
            made[size_t(i)] = ScriptValue::OfKind(VALUE_UNDEFINED);
            made[size_t(i)].InitString(("key" + std::to_string(i)).c_str());
        }
        return made;
    }();
    return keys;
}

void ListAdd(benchmark::State& state) {
    for (auto _ : state) {
        CDS_List list;
        for (int i = 0; i < kItems; ++i) list.Add(Real(i));
        benchmark::DoNotOptimize(list.Size());
    }
}

void ListFind(benchmark::State& state) {
    CDS_List list;
    for (int i = 0; i < kItems; ++i) list.Add(Real(i));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FindIndex(Real((i * 7) % kItems)));
        ++i;
    }
}

void ListSort(benchmark::State& state) {
    CDS_List shuffled;
    Random_Seed(1);
    for (int i = 0; i < kItems; ++i) shuffled.Add(Real(Random_Int(1 << 20)));
    CDS_List list;
    for (auto _ : state) {
        list.CopyFrom(shuffled);
        list.Sort(true);
    }
}

template <typename MakeKey>
void MapAddFind(benchmark::State& state, MakeKey key) {
    for (auto _ : state) {
        CDS_Map map;
        for (int i = 0; i < kItems; ++i) map.Add(key(i), Real(i));
        double sum = 0;
        for (int i = 0; i < kItems; ++i) sum += map.Find(key(i))->value.real;
        benchmark::DoNotOptimize(sum);
    }
}
void MapStringKeys(benchmark::State& state) {
    MapAddFind(state, [](int i) -> const ScriptValue& { return StringKeys()[size_t(i)]; });
}
void MapRealKeys(benchmark::State& state) {
    MapAddFind(state, [](int i) { return Real(i * 0.5); });
}

void GridRegions(benchmark::State& state) {
    CDS_Grid grid(kSide, kSide);
    for (auto _ : state) {
        grid.ApplyRegion(DS_GRID_SET, 0, 0, kSide - 1, kSide - 1, Real(1));
        grid.ApplyRegion(DS_GRID_ADD, 10, 10, kSide - 11, kSide - 11, Real(2));
        grid.ApplyRegion(DS_GRID_MULTIPLY, 0, 0, kSide / 2, kSide / 2, Real(3));
        ScriptValue sum;
        grid.GetRegionStat(DS_STAT_SUM, 0, 0, kSide - 1, kSide - 1, sum);
        benchmark::DoNotOptimize(sum.real);
    }
}

struct Batch {
    const char* name;
    void (*run)(benchmark::State&);
};
const Batch kBatches[] = {
    {"list add 1000", ListAdd},
    {"list find", ListFind},
    {"list copy+sort 1000", ListSort},
    {"map string keys 1000", MapStringKeys},
    {"map real keys 1000", MapRealKeys},
    {"grid regions 100x100", GridRegions},
};

// The same batches, printing "name=nanoseconds per batch" lines. Lists compare with a tolerance
// as the ds precision does.
const char* kLuaScript = R"lua(
local ITEMS, SIDE = 1000, 100
local function report(name, runs, f)
  local t0 = os.clock()
  for r = 1, runs do f(r) end
  print(name .. "=" .. ((os.clock() - t0) * 1e9 / runs))
end
report("list add 1000", 2000, function()
  local t = {}
  for i = 0, ITEMS - 1 do t[#t + 1] = i end
  SINK = t
end)
local list = {}
for i = 0, ITEMS - 1 do list[i + 1] = i end
local abs = math.abs
report("list find", 200000, function(r)
  local v = ((r - 1) * 7) % ITEMS
  for i = 1, #list do
    if abs(list[i] - v) <= 1e-8 then SINK = i - 1 break end
  end
end)
math.randomseed(1)
local shuffled = {}
for i = 1, ITEMS do shuffled[i] = math.random(0, (1 << 20) - 1) end
report("list copy+sort 1000", 2000, function()
  local t = table.move(shuffled, 1, ITEMS, 1, {})
  table.sort(t)
  SINK = t
end)
local keys = {}
for i = 0, ITEMS - 1 do keys[i + 1] = "key" .. i end
report("map string keys 1000", 2000, function()
  local m, sum = {}, 0
  for i = 1, ITEMS do m[keys[i]] = i - 1 end
  for i = 1, ITEMS do sum = sum + m[keys[i]] end
  SINK = sum
end)
report("map real keys 1000", 2000, function()
  local m, sum = {}, 0
  for i = 0, ITEMS - 1 do m[i * 0.5] = i end
  for i = 0, ITEMS - 1 do sum = sum + m[i * 0.5] end
  SINK = sum
end)
local grid = {}
for x = 0, SIDE - 1 do grid[x] = {} for y = 0, SIDE - 1 do grid[x][y] = 0 end end
report("grid regions 100x100", 500, function()
  for x = 0, SIDE - 1 do local c = grid[x] for y = 0, SIDE - 1 do c[y] = 1 end end
  for x = 10, SIDE - 11 do local c = grid[x] for y = 10, SIDE - 11 do c[y] = c[y] + 2 end end
  for x = 0, SIDE // 2 do local c = grid[x] for y = 0, SIDE // 2 do c[y] = c[y] * 3 end end
  local sum = 0
  for x = 0, SIDE - 1 do local c = grid[x] for y = 0, SIDE - 1 do sum = sum + c[y] end end
  SINK = sum
end)
)lua";

}  // namespace

int main(int argc, char** argv) {
    for (const Batch& batch : kBatches) benchmark::RegisterBenchmark(batch.name, batch.run);
    benchmark::Initialize(&argc, argv);
    Bench_CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<std::string> names;
    for (const Batch& batch : kBatches) names.push_back(batch.name);
    Bench_PrintSideBySide("ns per batch", names, reporter.nanoseconds, Bench_RunLua(kLuaScript));
    for (ScriptValue& key : StringKeys()) key.FreePayload();
    return 0;
}
