// The object base's two hot paths: a create-use-release cycle, which should reuse the recycled
// object and its cells, and a collection pass over a graph of reachable objects. Medians of five
// runs; the last line gives the collection's cost per object at 100,000 objects over its cost at
// 1,000 (1 where it stays flat).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Bench_Report.h"
#include "core/Object_Base.h"

namespace {

void BM_CreateUseRelease(benchmark::State& state) {
    const bool withArray = state.range(0) != 0;
    for (auto _ : state) {
        QxObjectBase* object = QxObjectBase_Create(16, VALUE_UNSET, withArray);
        for (int32_t i = 0; i < 8; ++i) object->GetSlot(i)->real = double(i);
        benchmark::DoNotOptimize(object->GetSlot(7));
        QxObjectBase_Release(object);
    }
    ObjectBase_ResetState();
}
BENCHMARK(BM_CreateUseRelease)->Arg(0)->Arg(1);

// A tree of objects hanging off the global object, each holding four children in its slot map.
void BM_CollectReachableGraph(benchmark::State& state) {
    ObjectModel_SetOn(true);
    const int64_t count = state.range(0);
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, false);
    std::vector<QxObjectBase*> objects{GlobalVariableObject};
    for (int64_t k = 1; k <= count; ++k) {
        ScriptValue* slot = objects[size_t(k - 1) / 4]->GetSlot(int32_t((k - 1) % 4));
        *slot = ScriptValue::OfKind(VALUE_OBJECT);
        slot->obj = QxObjectBase_Create(8, VALUE_UNSET, false);
        objects.push_back(slot->obj);
    }
    for (auto _ : state) QxObjectBase_CollectGarbage();
    state.SetItemsProcessed(state.iterations() * count);
    ObjectBase_ResetState();
}
BENCHMARK(BM_CollectReachableGraph)->Arg(1000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
    Bench_MedianReporter reporter;
    Bench_Run(argc, argv, reporter);
    const double perObject = Bench_Ratio(reporter.nanoseconds, "BM_CollectReachableGraph/100000",
                                         "BM_CollectReachableGraph/1000") / 100.0;
    Bench_PrintRatios("collection cost per object, 100,000 objects over 1,000", {{"100000/1000", perObject}});
    return 0;
}
