// Walks over a list's side-by-side copy must see what a walk by the links sees, whatever a visit
// does to the list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instance/Instance_Walk.h"

namespace {

struct Node {
    int id;
    Node* next = nullptr;
    Node* prev = nullptr;
};

// A doubly linked list that reports its changes, as the instance lists do.
struct List {
    Node* head = nullptr;
    Node* tail = nullptr;
    LinkedOrder<Node> order;
    std::vector<std::unique_ptr<Node>> store;

    Node* Add(int id) { return InsertAfter(tail, id); }
    Node* InsertAfter(Node* after, int id) {
        Node* node = store.emplace_back(std::make_unique<Node>(Node{id})).get();
        node->prev = after;
        node->next = after ? after->next : head;
        (node->next ? node->next->prev : tail) = node;
        (after ? after->next : head) = node;
        if (tail == node) order.Appended(node);
        else order.Changed();
        return node;
    }
    void Unlink(Node* node) {
        (node->prev ? node->prev->next : head) = node->next;
        (node->next ? node->next->prev : tail) = node->prev;
        node->next = node->prev = nullptr;
        order.Changed();
    }
    Node* Find(int id) {
        for (Node* node = head; node; node = node->next)
            if (node->id == id) return node;
        return nullptr;
    }
};

using Mutation = std::function<void(List&, Node* visited)>;

// What a visit does when it meets member 3: each case changes the list around the walk.
struct Case {
    const char* name;
    Mutation mutate;
};

const Case kCases[] = {
    {"nothing", [](List&, Node*) {}},
    {"adds at the end", [](List& l, Node*) { l.Add(10); }},
    {"adds after itself", [](List& l, Node* v) { l.InsertAfter(v, 11); }},
    {"adds before itself", [](List& l, Node* v) { l.InsertAfter(v->prev, 12); }},
    {"adds at the head", [](List& l, Node*) { l.InsertAfter(nullptr, 13); }},
    {"takes out a later member", [](List& l, Node*) { if (Node* n = l.Find(5)) l.Unlink(n); }},
    {"takes out an earlier member", [](List& l, Node*) { l.Unlink(l.Find(1)); }},
    {"adds, then walks the list inside", [](List& l, Node* v) {
         l.InsertAfter(v, 14);
         LinkedOrder_Walk(
             l.order, l.head, [](Node* n) { return n->next; }, WalkRule{}, [](Node* n) { return n->next; },
             [](Node*) {}, [](Node*) { return false; });
     }},
};

// The walk by links the side-by-side walk must match.
std::string WalkByLinks(List& list, WalkRule rule, const Mutation& mutate) {
    std::string seen;
    auto step = [&](Node* n) { return rule.backward ? n->prev : n->next; };
    for (Node* node = rule.backward ? list.tail : list.head; node;) {
        Node* before = step(node);
        seen += std::to_string(node->id) + " ";
        if (node->id == 3) mutate(list, node);
        node = rule.successorAfterVisit ? step(node) : before;
    }
    return seen;
}

std::string WalkByOrder(List& list, WalkRule rule, const Mutation& mutate) {
    std::string seen;
    LinkedOrder_Walk(
        list.order, list.head, [](Node* n) { return n->next; }, rule,
        [&](Node* n) { return rule.backward ? n->prev : n->next; }, [](Node*) {},
        [&](Node* node) {
            seen += std::to_string(node->id) + " ";
            if (node->id == 3) mutate(list, node);
            return false;
        });
    return seen;
}

void Fill(List& list, int count) {
    for (int id = 0; id < count; ++id) list.Add(id);
}

}  // namespace

TEST(InstanceWalk, EveryChangeDuringAWalkIsSeenAsAWalkByTheLinksSeesIt) {
    // Enough members that the prefetch distance is passed and the walk starts from a stale copy.
    for (int count : {4, 7, int(kWalkAhead) + 12}) {
        for (WalkRule rule : {WalkRule{}, WalkRule{true, false}, WalkRule{false, true}, WalkRule{true, true}}) {
            for (const Case& c : kCases) {
                List byLinks, byOrder;
                Fill(byLinks, count);
                Fill(byOrder, count);
                WalkByOrder(byOrder, rule, [](List&, Node*) {});  // the copy is current before the walk
                const std::string expected = WalkByLinks(byLinks, rule, c.mutate);
                EXPECT_EQ(WalkByOrder(byOrder, rule, c.mutate), expected)
                    << c.name << ", " << count << " members, backward " << rule.backward << ", successor after "
                    << rule.successorAfterVisit;
                // And the next walk sees the list as it is now.
                EXPECT_EQ(WalkByOrder(byOrder, rule, [](List&, Node*) {}),
                          WalkByLinks(byLinks, rule, [](List&, Node*) {}))
                    << c.name;
            }
        }
    }
}

TEST(InstanceWalk, AVisitThatAnswersTrueEndsTheWalk) {
    List list;
    Fill(list, 12);
    std::vector<int> seen;
    const bool stopped = LinkedOrder_Walk(
        list.order, list.head, [](Node* n) { return n->next; }, WalkRule{}, [](Node* n) { return n->next; },
        [](Node*) {}, [&](Node* node) {
            seen.push_back(node->id);
            return node->id == 9;
        });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(seen.size(), 10u);
}
