/*
 * Keeps instances in doubly linked lists, either sorted by depth or in order of arrival, and holds
 * three arrays of instances with changes pending. The links sit inside the instance itself, so it
 * can be in just one InstanceList at a time and must be unlinked before it joins another. The
 * arrays hold plain pointers, apart from those links.
 */
#include "runner/Instance_List.h"

#include <algorithm>

#include "runner/Instance_Core.h"

InstanceArray ObjectChangeList;
InstanceArray DepthChangeList;
InstanceArray ActivationChangeList;
int32_t Instance_DestroyedCount = 0;

void InstanceList::InsertByDepth(CInstance* instance) {
    // Searches back from the tail, so equal depths keep arrival order: adding 10 to 0, 10, 20
    // places it after the existing 10.
    CInstance* after = tail;
    while (after && !(after->list_depth <= instance->depth)) after = after->m_pPrev;
    instance->m_pPrev = after;
    instance->m_pNext = after ? after->m_pNext : head;
    if (instance->m_pNext) instance->m_pNext->m_pPrev = instance;
    else tail = instance;
    if (after) after->m_pNext = instance;
    else head = instance;
    // Later searches compare this copy, so changing depth alone does not disturb the sorting.
    instance->list_depth = instance->depth;
    ++count;
}

void InstanceList::Append(CInstance* instance) {
    instance->m_pNext = nullptr;
    instance->m_pPrev = tail;
    if (tail) tail->m_pNext = instance;
    else head = instance;
    tail = instance;
    ++count;
}

void InstanceList::Unlink(CInstance* instance) {
    if (instance->m_pPrev) instance->m_pPrev->m_pNext = instance->m_pNext;
    else head = instance->m_pNext;
    if (instance->m_pNext) instance->m_pNext->m_pPrev = instance->m_pPrev;
    else tail = instance->m_pPrev;
    // Code that unlinks while walking a list must fetch the next instance first.
    instance->m_pNext = instance->m_pPrev = nullptr;
    --count;
}

int32_t InstanceArray::AddUnique(CInstance* instance) {
    auto found = std::find(m_items.begin(), m_items.end(), instance);
    if (found != m_items.end()) return int32_t(found - m_items.begin());
    m_items.push_back(instance);
    return int32_t(m_items.size() - 1);
}

void InstanceArray::Remove(CInstance* instance) { std::erase(m_items, instance); }

void InstanceLists_Forget(CInstance* instance) {
    ObjectChangeList.Remove(instance);
    DepthChangeList.Remove(instance);
    ActivationChangeList.Remove(instance);
}

void InstanceLists_Reset() {
    ObjectChangeList.Clear();
    DepthChangeList.Clear();
    ActivationChangeList.Clear();
    Instance_DestroyedCount = 0;
}
