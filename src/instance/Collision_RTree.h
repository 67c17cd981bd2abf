// The spatial index of instance boxes: an R-tree with the quadratic split, at most 6 and at least
// 2 branches per node, over inclusive integer rectangles. Leaves hold instances; nodes come from a
// pool of 1024-node chunks, so splits and reinsertions do not allocate one by one.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;

struct RTreeRect {
    int32_t minX, minY, maxX, maxY;
};

// Visits a leaf entry; false stops the whole search.
using RTreeCallback = bool (*)(CInstance* instance, void* context);

class RTree {
public:
    static constexpr int32_t kMaxBranches = 6;
    static constexpr int32_t kMinBranches = 2;
    static constexpr int32_t kChunkNodes = 1024;

    RTree();
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void InsertRect(const RTreeRect& rect, CInstance* instance);
    // Removes the instance's entry, descending only where branches overlap `rect`; the entry is
    // matched by instance. False when no entry was found there.
    bool RemoveRect(const RTreeRect& rect, CInstance* instance);
    // Leaf entries whose rectangles touch `rect` (edges included); the number visited.
    int32_t Search(const RTreeRect& rect, RTreeCallback callback, void* context) const;
    // Leaf entries whose rectangles the segment meets as Segment_CutToBox decides, so that no
    // entry the exact segment test would accept is left out; the number visited.
    int32_t SearchSegment(double x1, double y1, double x2, double y2, RTreeCallback callback, void* context) const;

    // The rectangle covering every entry (all zero when empty).
    RTreeRect Cover() const;
    // The root's level: the tree's height above its leaves.
    int32_t Height() const;

private:
    struct Node;
    struct Branch {
        RTreeRect rect;
        Node* child;           // internal nodes
        CInstance* instance;   // leaves
    };
    struct Node {
        int32_t count;
        int32_t level;  // 0 = leaf
        Branch branches[kMaxBranches];
    };

    Node* NewNode();
    void FreeNode(Node* node);
    bool InsertRec(const Branch& branch, Node* node, Node** split, int32_t level);
    void InsertAtLevel(const Branch& branch, int32_t level);
    bool AddBranch(const Branch& branch, Node* node, Node** split);
    void SplitNode(Node* node, const Branch& branch, Node** split);
    bool RemoveRec(const RTreeRect& rect, CInstance* instance, Node* node, std::vector<Node*>& reinsert);
    // Hands `callback` every entry below the node whose way down `hits` lets through (hits(rect)
    // is asked of each branch's rectangle); false once the callback said stop.
    template <typename Hits>
    bool SearchWhere(const Node* node, const Hits& hits, RTreeCallback callback, void* context, int32_t& found) const;
    static RTreeRect NodeCover(const Node* node);
    static int32_t PickBranch(const RTreeRect& rect, const Node* node);

    Node* root_;
    std::vector<Node*> chunks_;
    Node* freeList_ = nullptr;  // freed nodes, chained through branches[0].child
    int32_t usedInChunk_ = kChunkNodes;
};

// Whether the segment meets the box whose edges reach from (left, top) to the next integer past
// (right, bottom): the segment's bounding rectangle meets it, and the part of the segment over the
// box's columns is neither wholly above it nor wholly below. When it does, the end points come
// back ordered (x1 <= x2) and cut to those columns, from left to right + 1.
bool Segment_CutToBox(double& x1, double& y1, double& x2, double& y2, const RTreeRect& box);

// Exposed for the tests of the split arithmetic: (max x - min x) x (max y - min y) as floats, no +1.
float RTree_Area(const RTreeRect& rect);
RTreeRect RTree_Combine(const RTreeRect& a, const RTreeRect& b);
