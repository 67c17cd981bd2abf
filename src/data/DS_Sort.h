// The sorts behind ds_list_sort and ds_grid_sort.
//
// The ds comparison is not a strict weak ordering: reals equal within the precision chain (a ~ b,
// b ~ c, yet a < c), and a string without text compares above everything both ways. Sorts that
// rely on transitivity (introsort) may run off their range on such answers; a merge sort only
// ever compares the heads of two runs, so it takes any answers, and it keeps equal items in order.
//
// The list's sort is an insertion sort whose order, on such answers, only an insertion sort
// gives. Where the items have one order in which every "does it stop the walk" answer is a
// down-set (reals by value and strings by their bytes do), whole runs of left neighbours can be
// passed at once: DS_InsertionOrder places each item in logarithmic time.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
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

// The insertion sort in which each item, from the second on, walks down past its left
// neighbours until one of them stops it, `stops(neighbour, item)` (indices into the items), and
// comes to rest just right of it, or at the front when none does. The answer is the item indices
// in their final order.
//
// `first(a, b)` is a strict order of the items in which, for every item x, the neighbours that
// stop x come before those that do not: then the first of a run of neighbours tells whether any
// of them stops x. The items are kept in a treap in their current order, each subtree knowing
// its first item, so an item finds the last neighbour that stops it in one walk from the root.
template <typename Stops, typename First>
class DS_InsertionOrder {
public:
    DS_InsertionOrder(int32_t length, Stops stops, First first)
        : stops_(std::move(stops)), first_(std::move(first)), nodes_(static_cast<size_t>(length)) {
        for (int32_t i = 0; i < length; ++i) {
            nodes_[size_t(i)].priority = Priority(uint32_t(i));
            nodes_[size_t(i)].first = i;
            const auto [before, after] = Split(root_, i);
            root_ = Merge(Merge(before, i), after);
        }
    }

    std::vector<int32_t> Order() const {
        std::vector<int32_t> order, path;
        order.reserve(nodes_.size());
        for (int32_t t = root_; t >= 0 || !path.empty();) {
            for (; t >= 0; t = nodes_[size_t(t)].left) path.push_back(t);
            t = path.back();
            path.pop_back();
            order.push_back(t);
            t = nodes_[size_t(t)].right;
        }
        return order;
    }

private:
    struct Node {
        int32_t left = -1, right = -1;
        int32_t first = -1;  // the subtree's first item in the order
        uint32_t priority = 0;
    };

    // Fixed, well spread priorities: the same list always takes the same shape.
    static uint32_t Priority(uint32_t i) {
        uint32_t z = i * 0x9E3779B9u + 0x7F4A7C15u;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }

    int32_t FirstOf(int32_t a, int32_t b) const { return a < 0 ? b : (b < 0 || !first_(b, a)) ? a : b; }

    void Update(int32_t t) {
        Node& n = nodes_[size_t(t)];
        n.first = FirstOf(FirstOf(n.left < 0 ? -1 : nodes_[size_t(n.left)].first, t),
                          n.right < 0 ? -1 : nodes_[size_t(n.right)].first);
    }

    // Cuts the tree just right of the last item that stops x.
    std::pair<int32_t, int32_t> Split(int32_t t, int32_t x) {
        if (t < 0) return {-1, -1};
        Node& n = nodes_[size_t(t)];
        if (n.right >= 0 && stops_(nodes_[size_t(n.right)].first, x)) {
            const auto [before, after] = Split(n.right, x);
            nodes_[size_t(t)].right = before;
            Update(t);
            return {t, after};
        }
        if (stops_(t, x)) {
            const int32_t after = n.right;
            n.right = -1;
            Update(t);
            return {t, after};
        }
        const auto [before, after] = Split(n.left, x);
        nodes_[size_t(t)].left = after;
        Update(t);
        return {before, t};
    }

    int32_t Merge(int32_t a, int32_t b) {
        if (a < 0) return b;
        if (b < 0) return a;
        if (nodes_[size_t(a)].priority > nodes_[size_t(b)].priority) {
            const int32_t right = Merge(nodes_[size_t(a)].right, b);
            nodes_[size_t(a)].right = right;
            Update(a);
            return a;
        }
        const int32_t left = Merge(a, nodes_[size_t(b)].left);
        nodes_[size_t(b)].left = left;
        Update(b);
        return b;
    }

    Stops stops_;
    First first_;
    std::vector<Node> nodes_;
    int32_t root_ = -1;
};
