// Insert and look-up of a million integer and text keys, CHashMap beside std::unordered_map.
// Both maps start empty at their default size, so the inserts include every growth. Text keys
// are held by pointer in both (string_view for the standard map), so no key text is copied.
// Medians of five runs; the last line gives the standard map's time over ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Bench_Report.h"
#include "core/HashMap.h"

namespace {

constexpr int32_t kKeyCount = 1000000;

using HashMapInt = CHashMap<int32_t, intptr_t>;
using HashMapText = CHashMap<const char*, intptr_t>;
using StdMapInt = std::unordered_map<int32_t, intptr_t>;
using StdMapText = std::unordered_map<std::string_view, intptr_t>;

// Slot numbers as the object base uses them, visited in a shuffled order.
const std::vector<int32_t>& IntKeys() {
    static const std::vector<int32_t> keys = [] {
        std::vector<int32_t> k(kKeyCount);
        for (int32_t i = 0; i < kKeyCount; ++i) k[i] = i;
        std::shuffle(k.begin(), k.end(), std::mt19937(7));
        return k;
    }();
    return keys;
}

// Distinct resource-like names of up to 24 characters.
const std::vector<std::string>& TextKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        k.reserve(kKeyCount);
        std::mt19937 rng(11);
        for (int32_t i = 0; i < kKeyCount; ++i) {
            std::string name = "spr_" + std::to_string(i) + "_";
            const size_t length = 8 + rng() % 17;
            while (name.size() < length) name += char('a' + rng() % 26);
            k.push_back(std::move(name));
        }
        return k;
    }();
    return keys;
}

// Look-ups go through other copies of the texts, as a name read from a script would.
const std::vector<std::string>& TextProbes() {
    static const std::vector<std::string> probes = TextKeys();
    return probes;
}

// Key sets are built before any timing starts.
void WarmKeys() {
    benchmark::DoNotOptimize(IntKeys().data());
    benchmark::DoNotOptimize(TextProbes().data());
}

void Fill(HashMapInt& map) {
    for (int32_t key : IntKeys()) map.Insert(key, key);
}

void Fill(HashMapText& map) {
    intptr_t n = 0;
    for (const std::string& key : TextKeys()) map.Insert(key.c_str(), n++);
}

void Fill(StdMapInt& map) {
    for (int32_t key : IntKeys()) map.emplace(key, key);
}

void Fill(StdMapText& map) {
    intptr_t n = 0;
    for (const std::string& key : TextKeys()) map.emplace(key, n++);
}

template <typename Map>
void BM_Insert(benchmark::State& state) {
    WarmKeys();
    for (auto _ : state) {
        Map map;
        Fill(map);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

template <typename Map, typename Lookup>
void RunLookups(benchmark::State& state, Map& map, Lookup lookup) {
    WarmKeys();
    for (auto _ : state) {
        intptr_t sum = 0;
        for (size_t i = 0; i < size_t(kKeyCount); ++i) sum += lookup(map, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_HashMap_FindInt(benchmark::State& state) {
    HashMapInt map;
    Fill(map);
    RunLookups(state, map, [](auto& m, size_t i) { return *m.FindValue(IntKeys()[i]); });
}

void BM_StdMap_FindInt(benchmark::State& state) {
    StdMapInt map;
    Fill(map);
    RunLookups(state, map, [](auto& m, size_t i) { return m.find(IntKeys()[i])->second; });
}

void BM_HashMap_FindText(benchmark::State& state) {
    HashMapText map;
    Fill(map);
    RunLookups(state, map, [](auto& m, size_t i) { return *m.FindValue(TextProbes()[i].c_str()); });
}

void BM_StdMap_FindText(benchmark::State& state) {
    StdMapText map;
    Fill(map);
    RunLookups(state, map, [](auto& m, size_t i) { return m.find(TextProbes()[i])->second; });
}

}  // namespace

BENCHMARK_TEMPLATE(BM_Insert, HashMapInt)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, StdMapInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMap_FindInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMap_FindInt)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, HashMapText)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Insert, StdMapText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashMap_FindText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMap_FindText)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    const auto& ns = reporter.nanoseconds;
    Bench_PrintRatios("std::unordered_map time / CHashMap time, above 1 where CHashMap is faster",
                      {{"insert int", Bench_Ratio(ns, "BM_Insert<StdMapInt>", "BM_Insert<HashMapInt>")},
                       {"find int", Bench_Ratio(ns, "BM_StdMap_FindInt", "BM_HashMap_FindInt")},
                       {"insert text", Bench_Ratio(ns, "BM_Insert<StdMapText>", "BM_Insert<HashMapText>")},
                       {"find text", Bench_Ratio(ns, "BM_StdMap_FindText", "BM_HashMap_FindText")}});
    return 0;
}
