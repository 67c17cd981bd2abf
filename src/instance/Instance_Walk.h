// Walking a linked list of instances without waiting on every link.
//
// A frame walks the room's instances several times. Each link read is a load that depends on the
// one before, so a plain walk of a list whose members lie far apart in memory waits for memory
// once per member per walk. A LinkedOrder keeps the members side by side beside the links; a walk
// takes them from there and asks for the members a few places ahead while it visits the current
// one. The copy is remade by one walk of the links after the list has changed.
//
// Walks keep the meaning of a plain walk that takes the successor before each visit: when a visit
// changes the list, the walk goes on by the links from the member that followed the visited one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Node>
class LinkedOrder {
public:
    // Every change of the list's links reports here.
    void Changed() { ++changes_; }
    // A member linked in as the new last one; the copy stays usable when it was.
    void Appended(Node* node) {
        const bool current = built_ == changes_;
        ++changes_;
        if (!current) return;
        members_.push_back(node);
        built_ = changes_;
    }
    uint64_t Changes() const { return changes_; }

    // The members from `first`, following `next`; remade only when the list changed since.
    template <typename Next>
    const std::vector<Node*>& Members(Node* first, Next next) {
        if (built_ != changes_) {
            members_.clear();
            for (Node* node = first; node; node = next(node)) members_.push_back(node);
            built_ = changes_;
        }
        return members_;
    }

private:
    std::vector<Node*> members_;
    uint64_t changes_ = 1;
    uint64_t built_ = 0;
};

// How far ahead a walk asks for members: enough to cover a memory load while the members
// between are visited, even by a walk that only tests a flag of most of them.
constexpr size_t kWalkAhead = 32;

// The order of a walk, and when it takes each member's successor: before the visit (a visit may
// then take its own member out) or after it (members a visit links in next to its own are seen).
struct WalkRule {
    bool backward = false;
    bool successorAfterVisit = false;
};

// Visits the members from `first` (from the last one when backward), `step` giving the successor
// in the walk's direction, until `visit` returns true; returns whether it did. `prefetch` is
// called for the member kWalkAhead places ahead.
template <typename Node, typename Next, typename Step, typename Prefetch, typename Visit>
bool LinkedOrder_Walk(LinkedOrder<Node>& order, Node* first, Next next, WalkRule rule, Step step, Prefetch prefetch,
                      Visit visit) {
    const std::vector<Node*>& members = order.Members(first, next);
    const size_t count = members.size();
    const uint64_t changes = order.Changes();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = rule.backward ? count - 1 - k : k;
        if (k + kWalkAhead < count) prefetch(members[rule.backward ? i - kWalkAhead : i + kWalkAhead]);
        Node* const member = members[i];
        Node* following = k + 1 < count ? members[rule.backward ? i - 1 : i + 1] : nullptr;
        if (visit(member)) return true;
        if (order.Changes() == changes) continue;
        // The visit changed the list (and may have remade the copy): on by the links.
        for (Node* node = rule.successorAfterVisit ? step(member) : following; node;) {
            Node* before = step(node);
            if (visit(node)) return true;
            node = rule.successorAfterVisit ? step(node) : before;
        }
        return false;
    }
    return false;
}
