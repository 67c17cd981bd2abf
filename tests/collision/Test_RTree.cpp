// The R-tree against a brute-force scan: inserts, removals (with reinsertion and root collapse)
// and both searches must find exactly what the rectangles say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "instance/Collision_RTree.h"

namespace {

// Entries are tokens: the tree never looks behind its instance pointers.
struct Entries {
    explicit Entries(size_t n) : tokens(n), rects(n) {}
    // The address of byte i serves as a distinct pointer for entry i. It must never be
    // dereferenced, as no CInstance lives there.
    CInstance* Token(size_t i) { return reinterpret_cast<CInstance*>(&tokens[i]); }
    size_t IndexOf(const CInstance* token) const {
        return size_t(reinterpret_cast<const char*>(token) - tokens.data());
    }
    // Must not be resized once a token has been handed out, since reallocation would move the
    // addresses held by the tree and used by IndexOf.
    std::vector<char> tokens;
    std::vector<RTreeRect> rects;
};

// Gathers every hit, with the callback returning true to go on. The count is compared with the
// set's size because a set would silently swallow an entry reported twice.
std::set<CInstance*> Found(const RTree& tree, const RTreeRect& rect) {
    std::set<CInstance*> found;
    const int32_t count = tree.Search(
        rect,
        [](CInstance* i, void* context) {
            static_cast<std::set<CInstance*>*>(context)->insert(i);
            return true;
        },
        &found);
    EXPECT_EQ(size_t(count), found.size());
    return found;
}

// Bounds are inclusive: 0..9 touches 9..12 but not 10..12.
bool Touch(const RTreeRect& a, const RTreeRect& b) {
    return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
}

TEST(RTree, SearchesMatchABruteForceScanThroughInsertsAndRemovals) {
    std::mt19937 random(7);
    auto coordinate = [&](int32_t range) { return int32_t(random() % uint32_t(range)); };
    Entries entries(400);
    RTree tree;
    for (size_t i = 0; i < entries.rects.size(); ++i) {
        const int32_t x = coordinate(1000), y = coordinate(1000);
        entries.rects[i] = {x, y, x + coordinate(40), y + coordinate(40)};
        tree.InsertRect(entries.rects[i], entries.Token(i));
    }
    // Two levels of six hold at most 36 entries, so a tree this full must be at least three levels
    // high.
    EXPECT_GE(tree.Height(), 3);  // 400 entries of at most 6 per node
    // Mirrors what the tree should hold; it must be updated with each removal for check to stay
    // right.
    std::vector<bool> present(entries.rects.size(), true);
    auto check = [&](const char* when) {
        for (int q = 0; q < 30; ++q) {
            const int32_t x = coordinate(1000), y = coordinate(1000);
            const RTreeRect query{x, y, x + coordinate(200), y + coordinate(200)};
            std::set<CInstance*> expected;
            for (size_t i = 0; i < entries.rects.size(); ++i)
                if (present[i] && Touch(entries.rects[i], query)) expected.insert(entries.Token(i));
            // A failed ASSERT leaves only this lambda, not the test, so the later steps still run.
            ASSERT_EQ(Found(tree, query), expected) << when;
        }
    };
    check("after inserts");
    // Remove most entries, half under their own rectangle and half under the whole cover.
    for (size_t i = 0; i < entries.rects.size(); i += 1 + (i % 3 == 0)) {
        // The index goes 0, 2, 3, 5, 6, 8 and so on, which removes 267 entries and keeps the 133
        // at 1, 4, 7 and onwards. The cover is read afresh for each removal, as the tree has
        // changed since. Any rectangle that covers the entry will do, because the token decides
        // which one goes.
        const RTreeRect under = i % 2 ? entries.rects[i] : tree.Cover();
        EXPECT_TRUE(tree.RemoveRect(under, entries.Token(i)));
        present[i] = false;
    }
    check("after removals");
    EXPECT_FALSE(tree.RemoveRect(tree.Cover(), entries.Token(0)));  // already gone
    // Takes out the remaining entries under their own rectangles, so that the tree must shrink to
    // height 0.
    for (size_t i = 0; i < entries.rects.size(); ++i) {
        if (present[i]) {
            EXPECT_TRUE(tree.RemoveRect(entries.rects[i], entries.Token(i)));
        }
    }
    EXPECT_EQ(tree.Height(), 0);
    EXPECT_TRUE(Found(tree, {0, 0, 2000, 2000}).empty());
}

TEST(RTree, EdgesTouchAndACallbackCanStopTheSearch) {
    Entries entries(3);
    RTree tree;
    tree.InsertRect({0, 0, 9, 9}, entries.Token(0));
    tree.InsertRect({10, 0, 19, 9}, entries.Token(1));
    tree.InsertRect({0, 0, 0, 0}, entries.Token(2));  // a point box
    // Only the first box reaches (9, 9), as the second begins at x = 10. The next query, two
    // pixels wide, spans the seam and gets both.
    EXPECT_EQ(Found(tree, {9, 9, 9, 9}).size(), 1u);
    EXPECT_EQ(Found(tree, {9, 0, 10, 0}).size(), 2u);
    EXPECT_EQ(Found(tree, {0, 0, 0, 0}).size(), 2u);
    EXPECT_EQ(Found(tree, {20, 10, 30, 30}).size(), 0u);
    // All three boxes lie in this rectangle, but the callback refuses to go on at the first. That
    // entry still counts, so the result is 1 and not 0.
    const int32_t visited = tree.Search({0, 0, 100, 100}, [](CInstance*, void*) { return false; }, nullptr);
    EXPECT_EQ(visited, 1);
}

TEST(RTree, SegmentSearchFindsBoxesTheSegmentCrosses) {
    Entries entries(4);
    RTree tree;
    // Replaces the rectangles but leaves the four tokens alone, so there must be exactly four
    // here.
    entries.rects = {{100, 100, 115, 115}, {200, 0, 210, 10}, {0, 200, 10, 210}, {50, 50, 50, 50}};
    for (size_t i = 0; i < entries.rects.size(); ++i) tree.InsertRect(entries.rects[i], entries.Token(i));
    struct Case {
        int32_t x1, y1, x2, y2;
        std::set<size_t> expect;
    };
    const Case cases[] = {
        {0, 0, 300, 300, {0, 3}},     // the diagonal through the point box and the square
        {300, 300, 0, 0, {0, 3}},     // the same, given backwards
        {0, 90, 300, 99, {}},         // passes above the square
        {205, -5, 205, 50, {1}},      // vertical
        {0, 205, 400, 205, {2}},      // horizontal
        {0, 0, 99, 99, {3}},          // ends just short of the square
    };
    for (const Case& c : cases) {
        std::set<CInstance*> found;
        tree.SearchSegment(
            c.x1, c.y1, c.x2, c.y2,
            [](CInstance* i, void* context) {
                static_cast<std::set<CInstance*>*>(context)->insert(i);
                return true;
            },
            &found);
        // Pointers are turned back into indices so that they can be compared with the expected
        // sets and read in a failure.
        std::set<size_t> indices;
        for (CInstance* i : found) indices.insert(entries.IndexOf(i));
        EXPECT_EQ(indices, c.expect) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(RTree, AreaHasNoPlusOne) {
    // Sides are max minus min, so 9 * 4 = 36, where counting pixels would give 10 * 5 = 50. A box
    // one pixel wide therefore has area 0 whatever its height.
    EXPECT_EQ(RTree_Area({0, 0, 9, 4}), 36.0f);
    EXPECT_EQ(RTree_Area({5, 5, 5, 9}), 0.0f);
    // The width here is 4294967295, which a signed 32-bit subtraction cannot hold.
    EXPECT_EQ(RTree_Area({INT32_MIN, 0, INT32_MAX, 1}), float(UINT32_MAX));
}

}  // namespace
