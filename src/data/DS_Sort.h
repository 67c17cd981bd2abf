// The sort behind ds_list_sort and ds_grid_sort.
//
// The ds comparison is not a strict weak ordering: reals equal within the precision chain (a ~ b,
// b ~ c, yet a < c), and a string without text compares above everything both ways. Sorts that
// rely on transitivity (introsort) may run off their range on such answers; a merge sort only
// ever compares the heads of two runs, so it takes any answers, and it keeps equal items in order.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Sorts items[0..length) stably, moving them bitwise; `rightFirst(a, b)` is true when b, from
// the later run, goes before a. Bottom-up, so the depth of nothing depends on the length.
template <typename T, typename RightFirst>
void DS_MergeSort(T* items, int32_t length, RightFirst rightFirst) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (length < 2) return;
    std::vector<T> scratch(static_cast<size_t>(length));
    for (int32_t width = 1; width < length; width *= 2) {
        for (int32_t lo = 0; lo < length - width; lo += 2 * width) {
            const int32_t mid = lo + width, hi = std::min(lo + 2 * width, length);
            int32_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) scratch[out++] = rightFirst(items[a], items[b]) ? items[b++] : items[a++];
            while (a < mid) scratch[out++] = items[a++];
            while (b < hi) scratch[out++] = items[b++];
            std::memcpy(static_cast<void*>(items + lo), scratch.data() + lo, sizeof(T) * size_t(hi - lo));
        }
        if (width > length / 2) break;
    }
}
