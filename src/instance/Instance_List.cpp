/*
 * Links instances into a room's lists through their own pointers, and keeps three global lists of
 * pending changes as plain vectors of pointers. Each change to a linked list also updates its
 * count and notifies its order member, which serves the walks. Nothing here owns or deletes an
 * instance, so one about to be deleted has to be taken out of both kinds of list first.
 */
#include "instance/Instance_List.h"

#include <algorithm>

#include "instance/Instance_Core.h"

int32_t Instance_DestroyedCount = 0;
int32_t Instance_OtherMarkedCount = 0;
InstanceWorld* World_Current = nullptr;

namespace {
std::vector<CInstance*> g_objectChanges;
std::vector<CInstance*> g_depthChanges;
std::vector<CInstance*> g_activationChanges;
}  // namespace

std::vector<CInstance*>& ObjectChangeList() { return g_objectChanges; }
std::vector<CInstance*>& DepthChangeList() { return g_depthChanges; }
std::vector<CInstance*>& ActivationChangeList() { return g_activationChanges; }

void InstanceList::InsertByDepth(CInstance* instance) {
    // With depths 0, 10, 10, 20 a new 10 steps back over the 20 and lands after the second 10.
    // Members are compared by list_depth, so a later change of depth leaves the sequence valid
    // until the instance is relinked.
    CInstance* after = tail;
    while (after && !(after->list_depth <= instance->depth)) after = after->m_pPrev;
    instance->m_pPrev = after;
    instance->m_pNext = after ? after->m_pNext : head;
    if (instance->m_pNext) instance->m_pNext->m_pPrev = instance;
    else tail = instance;
    if (after) after->m_pNext = instance;
    else head = instance;
    instance->list_depth = instance->depth;
    ++count;
    if (tail == instance) order.Appended(instance);
    else order.Changed();
}

// Neither reads depth nor sets list_depth; on a depth-ordered list the caller must keep the order
// itself.
void InstanceList::Append(CInstance* instance) {
    instance->m_pNext = nullptr;
    instance->m_pPrev = tail;
    if (tail) tail->m_pNext = instance;
    else head = instance;
    tail = instance;
    ++count;
    order.Appended(instance);
}

// The instance must be a member: with null links, a stranger would clear both head and tail. A
// walk has to read m_pNext before unlinking.
void InstanceList::Unlink(CInstance* instance) {
    if (instance->m_pPrev) instance->m_pPrev->m_pNext = instance->m_pNext;
    else head = instance->m_pNext;
    if (instance->m_pNext) instance->m_pNext->m_pPrev = instance->m_pPrev;
    else tail = instance->m_pPrev;
    instance->m_pNext = instance->m_pPrev = nullptr;
    --count;
    order.Changed();
}

int32_t InstanceArray::AddUnique(std::vector<CInstance*>& list, CInstance* instance) {
    auto found = std::find(list.begin(), list.end(), instance);
    if (found != list.end()) return int32_t(found - list.begin());
    list.push_back(instance);
    return int32_t(list.size() - 1);
}

void InstanceArray::Remove(std::vector<CInstance*>& list, CInstance* instance) { std::erase(list, instance); }

void InstanceLists_Forget(CInstance* instance) {
    for (std::vector<CInstance*>* list : {&g_objectChanges, &g_depthChanges, &g_activationChanges})
        InstanceArray::Remove(*list, instance);
}

void InstanceLists_Reset() {
    g_objectChanges.clear();
    g_depthChanges.clear();
    g_activationChanges.clear();
    Instance_DestroyedCount = 0;
    Instance_OtherMarkedCount = 0;
}
