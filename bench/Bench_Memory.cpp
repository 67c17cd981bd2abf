// Small-block allocate and free through the memory manager beside the system allocator, in the
// patterns the runtime makes: one block at a time (temporary texts) and many live at once
// (values, list nodes) released in order or scattered. Medians of five runs; the last line gives
// the system allocator's time over the manager's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Bench_Report.h"
#include "core/MemoryManager.h"

namespace {

struct ManagerAllocator {
    static void* Alloc(uint32_t size) { return MM_Alloc(size, false); }
    static void Free(void* p) { MemoryManager_Free(p); }
};

struct SystemAllocator {
    static void* Alloc(uint32_t size) { return std::malloc(size); }
    static void Free(void* p) { std::free(p); }
};

template <class Allocator>
void BM_OneAtATime(benchmark::State& state) {
    uint32_t size = uint32_t(state.range(0));
    for (auto _ : state) {
        void* p = Allocator::Alloc(size);
        benchmark::DoNotOptimize(p);
        Allocator::Free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// Sizes 1..128 in a fixed mix, the same for both allocators.
std::vector<uint32_t> MixedSizes(size_t count) {
    std::mt19937 rng(12345);
    std::vector<uint32_t> sizes(count);
    for (uint32_t& s : sizes) s = 1 + rng() % 128;
    return sizes;
}

template <class Allocator>
void BM_ManyLive(benchmark::State& state) {
    const size_t count = size_t(state.range(0));
    const bool scattered = state.range(1) != 0;
    std::vector<uint32_t> sizes = MixedSizes(count);
    std::vector<size_t> freeOrder(count);
    for (size_t i = 0; i < count; ++i) freeOrder[i] = i;
    if (scattered) std::shuffle(freeOrder.begin(), freeOrder.end(), std::mt19937(678));
    std::vector<void*> blocks(count);
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) blocks[i] = Allocator::Alloc(sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (size_t i : freeOrder) Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

}  // namespace

BENCHMARK_TEMPLATE(BM_OneAtATime, ManagerAllocator)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK_TEMPLATE(BM_OneAtATime, SystemAllocator)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK_TEMPLATE(BM_ManyLive, ManagerAllocator)->Args({256, 0})->Args({256, 1})->Args({10000, 1});
BENCHMARK_TEMPLATE(BM_ManyLive, SystemAllocator)->Args({256, 0})->Args({256, 1})->Args({10000, 1});

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    std::vector<std::pair<std::string, double>> ratios;
    for (const char* args : {"/8", "/32", "/128"})
        ratios.emplace_back(std::string("one at a time") + args,
                            Bench_Ratio(reporter.nanoseconds, std::string("BM_OneAtATime<SystemAllocator>") + args,
                                        std::string("BM_OneAtATime<ManagerAllocator>") + args));
    for (const char* args : {"/256/0", "/256/1", "/10000/1"})
        ratios.emplace_back(std::string("many live") + args,
                            Bench_Ratio(reporter.nanoseconds, std::string("BM_ManyLive<SystemAllocator>") + args,
                                        std::string("BM_ManyLive<ManagerAllocator>") + args));
    Bench_PrintRatios("system allocator time / memory manager time", ratios);
    return 0;
}
