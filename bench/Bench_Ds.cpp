// ds containers through the builtins scripts call (by id, through the call gate), beside Lua 5.4
// tables doing the same work (and LuaJIT where it is installed): lists and maps of 1,000, 10,000
// and 100,000 entries, made, filled, read and destroyed, so the figures show whether the cost per
// item stays flat as they grow; then a list search, a list copy and sort, and grid regions. Every
// figure is nanoseconds per item, the median of five rounds that take turns with the peers, on one
// clock.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Bench_Gate.h"
#include "Bench_Lua.h"
#include "core/Random_Well512.h"
#include "core/Value_Script.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/Function_Data_Structures.h"

namespace {
constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kMostKeys = 100000;
constexpr int kSearchItems = 1000;
constexpr int kSide = 100;  // grid side

ScriptValue Real(double d) { return ScriptValue::FromReal(d); }

// Keys made once, as Lua interns its strings once.
std::vector<ScriptValue>& StringKeys() {
    static std::vector<ScriptValue> keys = [] {
        std::vector<ScriptValue> made(kMostKeys);
        for (int i = 0; i < kMostKeys; ++i) made[size_t(i)].InitString(("key" + std::to_string(i)).c_str());
        return made;
    }();
    return keys;
}

// The builtins used, each looked up once, as compiled code resolves its names once.
struct DsBuiltins {
    bool registered = (DS_RegisterFunctions(), true);  // before the look-ups below
    Bench_Gate listCreate{"ds_list_create"}, listDestroy{"ds_list_destroy"}, listAdd{"ds_list_add"},
        listFindValue{"ds_list_find_value"}, listFindIndex{"ds_list_find_index"};
    Bench_Gate mapCreate{"ds_map_create"}, mapDestroy{"ds_map_destroy"}, mapAdd{"ds_map_add"},
        mapFindValue{"ds_map_find_value"};
};
DsBuiltins& Ds() {
    static DsBuiltins builtins;
    return builtins;
}

// A list or map made through its create builtin, destroyed through its destroy builtin.
class Structure {
public:
    Structure(Bench_Gate& create, Bench_Gate& destroy)
        : destroy_(destroy), id_(ScriptValue::FromReal(create.Call({}).real)) {}
    ~Structure() { destroy_.Call({&id_}); }
    Structure(const Structure&) = delete;
    Structure& operator=(const Structure&) = delete;
    ScriptValue* Id() { return &id_; }

private:
    Bench_Gate& destroy_;
    ScriptValue id_;
};

struct List : Structure {
    List() : Structure(Ds().listCreate, Ds().listDestroy) {}
};
struct Map : Structure {
    Map() : Structure(Ds().mapCreate, Ds().mapDestroy) {}
};

// Reals 0..size-1 added one by one through ds_list_add. Loops take their gates (and Lua's its
// table) before they start, as compiled code holds its builtin ids as constants.
void Fill(List& list, int size) {
    Bench_Gate& add = Ds().listAdd;
    for (int i = 0; i < size; ++i) {
        ScriptValue item = Real(i);
        add.Call({list.Id(), &item});
    }
}

void ListAdd(benchmark::State& state, int size) {
    for (auto _ : state) {
        List list;
        Fill(list, size);
    }
}

void ListRead(benchmark::State& state, int size) {
    List list;
    Fill(list, size);
    Bench_Gate& findValue = Ds().listFindValue;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < size; ++i) {
            ScriptValue position = Real(i);
            sum += findValue.Call({list.Id(), &position}).real;
        }
        benchmark::DoNotOptimize(sum);
    }
}

template <typename MakeKey>
void MapAddFind(benchmark::State& state, int size, MakeKey key) {
    Bench_Gate &add = Ds().mapAdd, &findValue = Ds().mapFindValue;
    for (auto _ : state) {
        Map map;
        for (int i = 0; i < size; ++i) {
            ScriptValue value = Real(i);
            add.Call({map.Id(), key(i), &value});
        }
        double sum = 0;
        for (int i = 0; i < size; ++i) sum += findValue.Call({map.Id(), key(i)}).real;
        benchmark::DoNotOptimize(sum);
    }
}

void MapStringKeys(benchmark::State& state, int size) {
    std::vector<ScriptValue>& keys = StringKeys();
    MapAddFind(state, size, [&keys](int i) { return &keys[size_t(i)]; });
}

void MapRealKeys(benchmark::State& state, int size) {
    ScriptValue key;
    MapAddFind(state, size, [&key](int i) {
        key = Real(i * 0.5);
        return &key;
    });
}

// One search per iteration for a value at a varying place in a list of kSearchItems.
void ListFindIndex(benchmark::State& state) {
    List list;
    Fill(list, kSearchItems);
    Bench_Gate& findIndex = Ds().listFindIndex;
    int i = 0;
    for (auto _ : state) {
        ScriptValue wanted = Real((i * 7) % kSearchItems);
        benchmark::DoNotOptimize(findIndex.Call({list.Id(), &wanted}).real);
        ++i;
    }
}

void ListSort(benchmark::State& state) {
    CDS_List shuffled;
    Random_Seed(1);
    for (int i = 0; i < kSearchItems; ++i) shuffled.Add(Real(Random_Int(1 << 20)));
    CDS_List list;
    for (auto _ : state) {
        list.CopyFrom(shuffled);
        list.Sort(true);
    }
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

// The same work. Lists add at #t + 1 and read by position; maps set and read by key; the
// search compares within the ds precision as the list does.
const char* kLuaScript = R"lua(
local ITEMS, SIDE, WORK = 1000, 100, 400000
local keys = {}
for i = 0, 99999 do keys[i + 1] = "key" .. i end
for _, size in ipairs({1000, 10000, 100000}) do
  local batches = math.floor(WORK / size)
  report("list add " .. size, batches * size, function(n)
    for b = 1, batches do
      local t = {}
      for i = 0, size - 1 do t[#t + 1] = i end
      SINK = t
    end
  end)
  local list = {}
  for i = 0, size - 1 do list[i + 1] = i end
  report("list read " .. size, batches * size, function(n)
    for b = 1, batches do
      local s = 0
      for i = 1, size do s = s + list[i] end
      SINK = s
    end
  end)
  report("map string keys " .. size, batches * size, function(n)
    for b = 1, batches do
      local m, s = {}, 0
      for i = 1, size do m[keys[i]] = i - 1 end
      for i = 1, size do s = s + m[keys[i]] end
      SINK = s
    end
  end)
  report("map real keys " .. size, batches * size, function(n)
    for b = 1, batches do
      local m, s = {}, 0
      for i = 0, size - 1 do m[i * 0.5] = i end
      for i = 0, size - 1 do s = s + m[i * 0.5] end
      SINK = s
    end
  end)
end
local list = {}
for i = 0, ITEMS - 1 do list[i + 1] = i end
report("list find index 1000", 200000, function(n)
  for r = 0, n - 1 do
    local v = (r * 7) % ITEMS
    for i = 1, #list do
      local d = list[i] - v
      if d <= 1e-8 and d >= -1e-8 then SINK = i - 1 break end
    end
  end
end)
math.randomseed(1)
local shuffled = {}
for i = 1, ITEMS do shuffled[i] = math.random(0, 1048575) end
report("list copy+sort 1000", 1000 * ITEMS, function(n)
  for r = 1, 1000 do
    local t = {}
    for i = 1, ITEMS do t[i] = shuffled[i] end
    table.sort(t)
    SINK = t
  end
end)
local grid = {}
for x = 0, SIDE - 1 do grid[x] = {} for y = 0, SIDE - 1 do grid[x][y] = 0 end end
report("grid regions 100x100", 200 * SIDE * SIDE, function(n)
  for r = 1, 200 do
    for x = 0, SIDE - 1 do local c = grid[x] for y = 0, SIDE - 1 do c[y] = 1 end end
    for x = 10, SIDE - 11 do local c = grid[x] for y = 10, SIDE - 11 do c[y] = c[y] + 2 end end
    for x = 0, math.floor(SIDE / 2) do local c = grid[x] for y = 0, math.floor(SIDE / 2) do c[y] = c[y] * 3 end end
    local sum = 0
    for x = 0, SIDE - 1 do local c = grid[x] for y = 0, SIDE - 1 do sum = sum + c[y] end end
    SINK = sum
  end
end)
)lua";

}  // namespace

int main(int argc, char** argv) {
    std::vector<Bench_Row> rows;
    for (int size : kSizes) {
        const std::string n = std::to_string(size);
        benchmark::RegisterBenchmark(("list add " + n).c_str(), ListAdd, size);
        benchmark::RegisterBenchmark(("list read " + n).c_str(), ListRead, size);
        benchmark::RegisterBenchmark(("map string keys " + n).c_str(), MapStringKeys, size);
        benchmark::RegisterBenchmark(("map real keys " + n).c_str(), MapRealKeys, size);
        for (const char* name : {"list add ", "list read ", "map string keys ", "map real keys "})
            rows.push_back({name + n, double(size)});
    }
    benchmark::RegisterBenchmark("list find index 1000", ListFindIndex);
    benchmark::RegisterBenchmark("list copy+sort 1000", ListSort);
    benchmark::RegisterBenchmark("grid regions 100x100", GridRegions);
    rows.push_back({"list find index 1000", 1});
    rows.push_back({"list copy+sort 1000", kSearchItems});
    rows.push_back({"grid regions 100x100", kSide * kSide});

    Bench_RunBesideLua(argc, argv, "ns per item", rows, kLuaScript);
    for (ScriptValue& key : StringKeys()) key.FreePayload();
    return 0;
}
