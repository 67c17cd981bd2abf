/*
 * Keeps instance boxes in a balanced tree so that a search descends only into branches whose
 * covering box can contain a hit. Insertion goes down to the wanted level, and a full node there
 * splits, passing its new sibling upwards until an ancestor has room or a new root is made.
 * Removal detaches nodes that became too small and inserts their branches again at the same level,
 * which keeps all leaves at level 0. Both box and segment searches share one recursive walk and
 * differ only in the test given to it. Nodes belong to the tree's chunks, while the instances are
 * only pointed to.
 */
#include "instance/Collision_RTree.h"

#include <algorithm>

#include "core/MemoryManager.h"

float RTree_Area(const RTreeRect& rect) {
    // Sides are taken in 64 bits so that boxes far out in the room cannot overflow.
    return float(int64_t(rect.maxX) - rect.minX) * float(int64_t(rect.maxY) - rect.minY);
}

RTreeRect RTree_Combine(const RTreeRect& a, const RTreeRect& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

namespace {

bool Overlap(const RTreeRect& a, const RTreeRect& b) {
    return a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY;
}

}  // namespace

// ---- node pool ----

RTree::RTree() {
    // usedInChunk_ starts at kChunkNodes, so this first call is the one that allocates a chunk.
    root_ = NewNode();
    root_->level = 0;
}

RTree::~RTree() {
    for (Node* chunk : chunks_) MemoryManager_Free(chunk);
}

RTree::Node* RTree::NewNode() {
    Node* node;
    if (freeList_) {
        node = freeList_;
        // Freed nodes are used before the chunk's untouched ones; their old branches stay in
        // place, and only count says which are valid.
        freeList_ = node->branches[0].child;
    } else {
        if (usedInChunk_ == kChunkNodes) {
            chunks_.push_back(static_cast<Node*>(MM_Alloc(uint32_t(sizeof(Node) * kChunkNodes), false)));
            usedInChunk_ = 0;
        }
        node = chunks_.back() + usedInChunk_++;
    }
    node->count = 0;
    node->level = -1;
    return node;
}

void RTree::FreeNode(Node* node) {
    node->branches[0].child = freeList_;
    freeList_ = node;
}

// ---- shape of the tree ----

RTreeRect RTree::NodeCover(const Node* node) {
    // Branch 0 is read unconditionally, so the node must hold at least one entry. Cover checks the
    // root for this, the one node that may be empty.
    RTreeRect cover = node->branches[0].rect;
    for (int32_t i = 1; i < node->count; ++i) cover = RTree_Combine(cover, node->branches[i].rect);
    return cover;
}

RTreeRect RTree::Cover() const { return root_->count ? NodeCover(root_) : RTreeRect{0, 0, 0, 0}; }

int32_t RTree::Height() const { return root_->level; }

int32_t RTree::PickBranch(const RTreeRect& rect, const Node* node) {
    int32_t best = 0;
    float bestIncrease = 0, bestArea = 0;
    for (int32_t i = 0; i < node->count; ++i) {
        const float area = RTree_Area(node->branches[i].rect);
        const float increase = RTree_Area(RTree_Combine(rect, node->branches[i].rect)) - area;
        // The branch that grows least wins, and among equals the smaller one. If boxes of area 100
        // and 40 both already contain rect, both increases are 0 and the one of area 40 is taken.
        if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
            best = i;
            bestIncrease = increase;
            bestArea = area;
        }
    }
    return best;
}

// ---- insertion ----

bool RTree::AddBranch(const Branch& branch, Node* node, Node** split) {
    if (node->count < kMaxBranches) {
        node->branches[node->count++] = branch;
        return false;
    }
    SplitNode(node, branch, split);
    return true;
}

// Quadratic split of a full node plus one branch into two groups: the pair wasting the most area
// seeds the groups, then the branch with the strongest preference goes next.
void RTree::SplitNode(Node* node, const Branch& branch, Node** split) {
    constexpr int32_t kTotal = kMaxBranches + 1;
    // Seven branches are shared out and each group needs two, so a group may take at most five.
    constexpr int32_t kGroupLimit = kTotal - kMinBranches;
    Branch all[kTotal];
    std::copy(node->branches, node->branches + kMaxBranches, all);
    all[kMaxBranches] = branch;

    float areas[kTotal];
    RTreeRect coverAll = all[0].rect;
    for (int32_t i = 0; i < kTotal; ++i) {
        areas[i] = RTree_Area(all[i].rect);
        coverAll = RTree_Combine(coverAll, all[i].rect);
    }

    int32_t group[kTotal];
    std::fill(group, group + kTotal, -1);
    int32_t count[2] = {0, 0};
    RTreeRect cover[2] = {};
    float coverArea[2] = {0, 0};
    auto classify = [&](int32_t i, int32_t g) {
        group[i] = g;
        cover[g] = count[g] == 0 ? all[i].rect : RTree_Combine(cover[g], all[i].rect);
        coverArea[g] = RTree_Area(cover[g]);
        ++count[g];
    };

    // A joined box is at least as large as either of its parts, so no pair wastes less than minus
    // the area of coverAll. Should float rounding swallow the - 1 for huge areas, seeds 0 and 1
    // remain a valid pair.
    float worst = -RTree_Area(coverAll) - 1;
    int32_t seed0 = 0, seed1 = 1;
    for (int32_t i = 0; i < kTotal - 1; ++i) {
        for (int32_t j = i + 1; j < kTotal; ++j) {
            // Two 10 x 10 boxes with a gap of 10 between them join into 30 x 10, a waste of 300 -
            // 100 - 100 = 100. Overlapping boxes can give a negative waste.
            const float waste = RTree_Area(RTree_Combine(all[i].rect, all[j].rect)) - areas[i] - areas[j];
            if (waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    }
    classify(seed0, 0);
    classify(seed1, 1);

    while (count[0] + count[1] < kTotal && count[0] < kGroupLimit && count[1] < kGroupLimit) {
        float biggest = -1;
        int32_t chosen = 0, better = 0;
        for (int32_t i = 0; i < kTotal; ++i) {
            if (group[i] >= 0) continue;
            const float growth0 = RTree_Area(RTree_Combine(all[i].rect, cover[0])) - coverArea[0];
            const float growth1 = RTree_Area(RTree_Combine(all[i].rect, cover[1])) - coverArea[1];
            // The size of the difference is the strength of the preference, its sign the group.
            // Growths of 40 and 10 give -30, so group 1 is preferred with strength 30.
            float diff = growth1 - growth0;
            int32_t g = 0;
            if (diff < 0) {
                g = 1;
                diff = -diff;
            }
            if (diff > biggest || (diff == biggest && count[g] < count[better])) {
                biggest = diff;
                chosen = i;
                better = g;
            }
        }
        classify(chosen, better);
    }
    // One group reached its limit first, so the other takes everything left to arrive at its
    // minimum of two.
    if (count[0] + count[1] < kTotal) {
        const int32_t rest = count[0] >= kGroupLimit ? 1 : 0;
        for (int32_t i = 0; i < kTotal; ++i)
            if (group[i] < 0) classify(i, rest);
    }

    Node* other = NewNode();
    other->level = node->level;
    // The node is refilled in place, which is possible because all holds copies of its branches.
    node->count = 0;
    for (int32_t i = 0; i < kTotal; ++i) {
        Node* target = group[i] == 0 ? node : other;
        target->branches[target->count++] = all[i];
    }
    *split = other;
}

bool RTree::InsertRec(const Branch& branch, Node* node, Node** split, int32_t level) {
    if (node->level == level) return AddBranch(branch, node, split);
    const int32_t i = PickBranch(branch.rect, node);
    Node* child = node->branches[i].child;
    Node* other = nullptr;
    if (!InsertRec(branch, child, &other, level)) {
        node->branches[i].rect = RTree_Combine(branch.rect, node->branches[i].rect);
        return false;
    }
    // The split moved some of the child's branches to its sibling, so its box may have shrunk and
    // is computed afresh instead of being widened.
    node->branches[i].rect = NodeCover(child);
    return AddBranch({NodeCover(other), other, nullptr}, node, split);
}

void RTree::InsertAtLevel(const Branch& branch, int32_t level) {
    Node* other = nullptr;
    if (!InsertRec(branch, root_, &other, level)) return;
    // The old root stays as a child beside its new sibling; this is the only place where the tree
    // gains height.
    Node* newRoot = NewNode();
    newRoot->level = root_->level + 1;
    newRoot->branches[0] = {NodeCover(root_), root_, nullptr};
    newRoot->branches[1] = {NodeCover(other), other, nullptr};
    newRoot->count = 2;
    root_ = newRoot;
}

void RTree::InsertRect(const RTreeRect& rect, CInstance* instance) { InsertAtLevel({rect, nullptr, instance}, 0); }

// ---- removal ----

bool RTree::RemoveRec(const RTreeRect& rect, CInstance* instance, Node* node, std::vector<Node*>& reinsert) {
    if (node->level == 0) {
        for (int32_t i = 0; i < node->count; ++i) {
            if (node->branches[i].instance != instance) continue;
            // The last entry fills the gap, so the order of entries within a node means nothing.
            node->branches[i] = node->branches[--node->count];
            return true;
        }
        return false;
    }
    for (int32_t i = 0; i < node->count; ++i) {
        if (!Overlap(rect, node->branches[i].rect)) continue;
        Node* child = node->branches[i].child;
        // Sibling boxes may overlap, so a miss in one subtree only moves the search to the next
        // branch.
        if (!RemoveRec(rect, instance, child, reinsert)) continue;
        if (child->count >= kMinBranches) {
            node->branches[i].rect = NodeCover(child);
        } else {
            // The child is detached whole and its remaining branches are kept for RemoveRect,
            // which inserts them again once the recursion is over.
            reinsert.push_back(child);
            node->branches[i] = node->branches[--node->count];
        }
        return true;
    }
    return false;
}

bool RTree::RemoveRect(const RTreeRect& rect, CInstance* instance) {
    std::vector<Node*> reinsert;
    if (!RemoveRec(rect, instance, root_, reinsert)) return false;
    // Children were pushed from the leaves upwards, so going backwards restores the higher
    // subtrees before the lower entries.
    for (auto it = reinsert.rbegin(); it != reinsert.rend(); ++it) {
        Node* node = *it;
        for (int32_t i = 0; i < node->count; ++i) InsertAtLevel(node->branches[i], node->level);
        // Freeing comes last because FreeNode overwrites branches[0].child, and a split during the
        // reinsertion could otherwise be handed this very node.
        FreeNode(node);
    }
    // Nodes below the root keep at least two branches, so dropping one level is enough.
    if (root_->level > 0 && root_->count == 1) {
        Node* child = root_->branches[0].child;
        FreeNode(root_);
        root_ = child;
    }
    return true;
}

// ---- searches ----

template <typename Hits>
bool RTree::SearchWhere(const Node* node, const Hits& hits, RTreeCallback callback, void* context,
                        int32_t& found) const {
    for (int32_t i = 0; i < node->count; ++i) {
        const Branch& branch = node->branches[i];
        if (!hits(branch.rect)) continue;
        if (node->level > 0) {
            if (!SearchWhere(branch.child, hits, callback, context, found)) return false;
        } else {
            // Counted before the call, so the entry at which the callback stops is included. The
            // callback must not change the tree, since removals move entries within the nodes
            // being walked.
            ++found;
            if (!callback(branch.instance, context)) return false;
        }
    }
    return true;
}

int32_t RTree::Search(const RTreeRect& rect, RTreeCallback callback, void* context) const {
    int32_t found = 0;
    SearchWhere(root_, [&rect](const RTreeRect& box) { return Overlap(rect, box); }, callback, context, found);
    return found;
}

bool Segment_CutToBox(double& x1, double& y1, double& x2, double& y2, const RTreeRect& box) {
    const double left = box.minX, top = box.minY;
    // Boxes are inclusive integers: maxX = 9 covers the column up to 10.
    const double rightEdge = double(box.maxX) + 1, bottomEdge = double(box.maxY) + 1;
    if (!(std::min(x1, x2) < rightEdge && std::max(x1, x2) >= left && std::min(y1, y2) < bottomEdge &&
          std::max(y1, y2) >= top))
        return false;
    // Both coordinates are swapped together, so the line stays the same. The caller's end points
    // can come back reordered or cut even when the result is false.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The bounding test keeps x2 - x1 from being 0 wherever a cut is made.
    if (left > x1) {
        y1 = (left - x1) * (y2 - y1) / (x2 - x1) + y1;
        x1 = left;
    }
    if (rightEdge < x2) {
        y2 = (rightEdge - x2) * (y2 - y1) / (x2 - x1) + y2;
        x2 = rightEdge;
    }
    // Catches segments that pass the bounding test but miss the corner. For box 0..9 by 0..9, the
    // segment (-5, 5) to (5, 25) is cut at x = 0 to y = 15; both ends are then at or beyond 10, so
    // it misses.
    return !((y1 < top && y2 < top) || (y1 >= bottomEdge && y2 >= bottomEdge));
}

int32_t RTree::SearchSegment(double x1, double y1, double x2, double y2, RTreeCallback callback, void* context) const {
    // Each box is cut from the whole segment: a copy for every test.
    auto crosses = [=](const RTreeRect& box) {
        double a = x1, b = y1, c = x2, d = y2;
        return Segment_CutToBox(a, b, c, d, box);
    };
    int32_t found = 0;
    SearchWhere(root_, crosses, callback, context, found);
    return found;
}
