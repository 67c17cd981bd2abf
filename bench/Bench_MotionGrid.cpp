// One grid search corner to corner across an open 512 x 512 grid of 8-pixel cells, with and
// without diagonal steps: the search reaches every cell once (the goal is the last one reached)
// and walks back over 511 (diagonal) or 1,022 steps. The grid and the path are made once; each
// iteration is one whole search, the resetting of the reached cells included. Medians of five
// runs; the last line gives the time without diagonals over the time with them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Bench_Report.h"
#include "room/Room_MotionGrid.h"
#include "room/Room_Path.h"

namespace {

constexpr int32_t kCells = 512;
constexpr int32_t kCellSize = 8;
constexpr int32_t kFar = kCells * kCellSize - 1;

void BM_GridSearch(benchmark::State& state) {
    const bool diagonals = state.range(0) != 0;
    const int32_t grid = Grid_Create(0, 0, kCells, kCells, kCellSize, kCellSize);
    const int32_t path = Path_Add();
    for (auto _ : state) {
        const bool found = Grid_FindPath(grid, Path_Data(path), 0, 0, kFar, kFar, diagonals);
        benchmark::DoNotOptimize(found);
    }
    state.counters["points"] = Path_Data(path)->GetCount();
    state.SetItemsProcessed(state.iterations() * int64_t(kCells) * kCells);
    MotionGrid_FreeAll();
    Path_FreeAll();
}

}  // namespace

BENCHMARK(BM_GridSearch)->ArgName("diagonals")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    Bench_PrintRatios("time without diagonals / time with them",
                      {{"512 x 512", Bench_Ratio(reporter.nanoseconds, "BM_GridSearch/diagonals:0",
                                                 "BM_GridSearch/diagonals:1")}});
    return 0;
}
