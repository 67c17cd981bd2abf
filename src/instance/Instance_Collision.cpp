/*
 * Keeps an R-tree of instance boxes, plus two intrusive lists of instances that still need work. A
 * moved instance joins both lists; the flush empties `dirty` by recomputing boxes, and each
 * recomputed box replaces its old tree entry. All functions share one CollisionState, while
 * m_inCollisionTree on the instance records whether the tree holds an entry for it. Tree and lists
 * hold bare pointers, so an instance has to be taken out before its memory goes.
 */
#include "instance/Instance_Collision.h"

#include <algorithm>

#include "core/Options_Game.h"
#include "instance/Collision_RTree.h"
#include "instance/Collision_State.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"

// ---- intrusive lists ----

void CollisionList::PushFront(CInstance* instance) {
    // Unlinking first makes a repeated push a move to the front: pushing B onto A, B, C gives B,
    // A, C, never a second B.
    Unlink(instance);
    InstanceLink& link = instance->*member;
    link.owner = this;
    link.prev = nullptr;
    link.next = head;
    if (head) (head->*member).prev = instance;
    head = instance;
}

void CollisionList::Unlink(CInstance* instance) {
    InstanceLink& link = instance->*member;
    // A non-member is left alone, so callers may unlink without asking first. Without this test,
    // an unlisted instance with no prev would overwrite head with its null next.
    if (link.owner != this) return;
    if (link.prev) (link.prev->*member).next = link.next;
    else head = link.next;
    if (link.next) (link.next->*member).prev = link.prev;
    // Clearing the owner ends the membership, so a second Unlink does nothing.
    link = InstanceLink{};
}

CInstance* CollisionList::PopFront() {
    CInstance* first = head;
    if (first) Unlink(first);
    return first;
}

// Pops one by one instead of just nulling head, because each instance carries its own link; a
// leftover owner would still count as membership.
void CollisionList::Clear() {
    while (PopFront()) {
    }
}

CollisionState& Collision_State() {
    static CollisionState state;
    return state;
}

namespace {

CollisionState& S() { return Collision_State(); }

// Marked, deactivated and objectless instances stay out, as do those whose object lacks the
// collisions flag. The flag is read from the object at each call, not from a copy in the instance.
bool EntersTree(const CInstance& instance) {
    return !instance.marked && !instance.deactivated && instance.m_pObject &&
           (instance.m_pObject->m_flags & OBJECT_FLAG_COLLISIONS) != 0;
}

// Orders each axis, so a box with left 40 and right 10 becomes 10 to 40.
RTreeRect RectOf(const InstanceBox& box) {
    return {std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
            std::max(box.top, box.bottom)};
}

void Tell(CollisionTreeEvent event) {
    if (S().hook) S().hook(event);
}

// Drops the tree; its instances know they have no entry any more.
void DropTree() {
    RTree* tree = S().tree;
    if (!tree) return;
    auto forget = [](CInstance* instance, void*) {
        instance->m_inCollisionTree = false;
        return true;
    };
    // Searching under the tree's whole cover reaches every entry. The flags must be cleared before
    // the delete, or the instances would later be sought in a tree that never held them.
    tree->Search(tree->Cover(), forget, nullptr);
    delete tree;
    S().tree = nullptr;
}

void NewTree() {
    DropTree();
    S().tree = new RTree();
    Tell(CollisionTreeEvent::TreeMade);
}

// Does not look for an existing entry: callers remove the old one first or start from an empty
// tree. A duplicate would outlive a single removal.
void Enter(RTree& tree, CInstance* instance) {
    tree.InsertRect(CollisionTree_BoxRect(*instance), instance);
    instance->m_inCollisionTree = true;
}

// Takes the instance's entry out, looking under `rect` first and then anywhere; an instance
// without an entry costs nothing.
void RemoveEntry(RTree& tree, CInstance* instance, const RTreeRect& rect) {
    if (!instance->m_inCollisionTree) return;
    // The given rectangle narrows the search; only when the entry is not found there is the whole
    // tree searched.
    if (!tree.RemoveRect(rect, instance)) {
        Tell(CollisionTreeEvent::WideRemoval);
        tree.RemoveRect(tree.Cover(), instance);
    }
    instance->m_inCollisionTree = false;
}

}  // namespace

RTreeRect CollisionTree_BoxRect(const CInstance& instance) {
    return RectOf({instance.bbox_left, instance.bbox_top, instance.bbox_right, instance.bbox_bottom});
}

bool CollisionTree_InUse() { return Option_CollisionTree(); }

RTree* CollisionTree_Get() {
    if (!Option_CollisionTree()) return nullptr;
    if (!S().tree) NewTree();
    return S().tree;
}

void CollisionTree_AddInstance(CInstance* instance) {
    if (!Option_CollisionTree()) return;
    CollisionTree_Get();
    // The box is computed at once, with the tree already made, so the instance need not wait on
    // `dirty` for its entry.
    instance->ComputeBoundingBox(true);
    S().check.PushFront(instance);
}

void CollisionTree_MarkMoved(CInstance* instance) {
    if (!Option_CollisionTree()) return;
    S().dirty.PushFront(instance);
    S().check.PushFront(instance);
}

void CollisionTree_Flush() {
    if (!Option_CollisionTree()) return;
    // Marked and deactivated instances leave the queue without a new box; their bbox_dirty is not
    // touched, so EnsureBoundingBox can still recompute it later.
    while (CInstance* instance = S().dirty.PopFront())
        if (!instance->marked && !instance->deactivated) instance->ComputeBoundingBox(true);
}

void CollisionTree_BoxChanged(CInstance* instance, const InstanceBox& old) {
    if (!Option_CollisionTree() || !EntersTree(*instance)) return;
    RTree* tree = CollisionTree_Get();
    // The instance already carries its new box, while its entry is still filed under the old one,
    // so the removal needs `old`.
    RemoveEntry(*tree, instance, RectOf(old));
    Enter(*tree, instance);
}

void CollisionTree_RemoveInstance(CInstance* instance) {
    // Whatever the option says by now: an entry left behind would point at a deleted instance.
    if (S().tree) RemoveEntry(*S().tree, instance, CollisionTree_BoxRect(*instance));
    S().dirty.Unlink(instance);
    S().check.Unlink(instance);
}

void CollisionTree_Delete() { DropTree(); }

void CollisionTree_Rebuild() {
    NewTree();
    if (!World_Current) return;
    for (CInstance* instance = World_Current->active.head; instance; instance = instance->m_pNext) {
        if (!EntersTree(*instance)) continue;
        // A stale box is recomputed, and that update enters it in the tree. A current box would
        // bring no such update, so it is entered directly.
        if (instance->bbox_dirty) instance->ComputeBoundingBox(true);
        else Enter(*S().tree, instance);
    }
}

void CollisionCheckList_PushFront(CInstance* instance) { S().check.PushFront(instance); }

bool CollisionCheckList_Contains(const CInstance* instance) {
    // The owner pointer answers without walking the list.
    return instance->m_collisionCheckLink.owner == &S().check;
}

void Collision_SetTreeHook(CollisionTreeHook hook) { S().hook = hook; }

// Clearing the lists writes to the links inside the listed instances, so those instances must
// still exist when this runs.
void Collision_ResetState() {
    CollisionTree_Delete();
    S().dirty.Clear();
    S().check.Clear();
    S().pass = 0;
    S().hook = nullptr;
    S().pairs.clear();
}
