#include "data/DS_List.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/Random_Well512.h"
#include "core/Stream_Memory.h"
#include "data/DS_Pool.h"
#include "data/DS_Sort.h"
#include "data/DS_Text.h"

namespace {
constexpr int32_t kGrowStep = 16;

void MakeUndefined(ScriptValue& slot) {
    slot.FreePayload();
    slot = ScriptValue::OfKind(VALUE_UNDEFINED);
}
}  // namespace

CDS_List::~CDS_List() {
    Clear();
    MemoryManager_Free(m_items);
}

bool CDS_List::Reserve(int64_t capacity) { return DS_GrowSlots(m_items, m_capacity, capacity); }

void CDS_List::AddGrowing(const ScriptValue& value) {
    if (!Reserve(int64_t(m_length) + std::max(m_capacity / 8, kGrowStep))) return;
    Add(value);
}

void CDS_List::Insert(int32_t position, const ScriptValue& value) {
    if (position < 0 || position > m_length) return;
    if (m_length >= m_capacity && !Reserve(int64_t(m_length) + kGrowStep)) return;
    // The slot at the end holds no reference (a leftover of delete or clear), so it may be
    // overwritten by the shift.
    m_items[m_length].FreePayload();
    std::memmove(static_cast<void*>(m_items + position + 1), m_items + position,
                 sizeof(ScriptValue) * size_t(m_length - position));
    m_items[position] = ScriptValue{};
    m_items[position].Assign(value);
    ++m_length;
}

void CDS_List::Set(int32_t position, const ScriptValue& value, ScriptValue* old) {
    if (position < 0) return;
    if (position >= m_length) {
        const int64_t newLength = int64_t(position) + 1;
        if (newLength > m_capacity && !Reserve(newLength + kGrowStep)) return;
        // Skipped positions and the new one read as undefined, whatever was left in them.
        for (int32_t i = m_length; i < newLength; ++i) MakeUndefined(m_items[i]);
        m_length = int32_t(newLength);
    }
    if (old) old->Assign(m_items[position]);
    m_items[position].Assign(value);
}

void CDS_List::Replace(int32_t position, const ScriptValue& value) {
    if (position >= 0 && position < m_length) m_items[position].Assign(value);
}

void CDS_List::Delete(int32_t position) {
    if (position < 0 || position >= m_length) return;
    m_items[position].FreePayload();
    std::memmove(static_cast<void*>(m_items + position), m_items + position + 1,
                 sizeof(ScriptValue) * size_t(m_length - position - 1));
    --m_length;
    // The duplicate left in the vacated slot must never be released a second time.
    m_items[m_length].kind = VALUE_REAL;
    m_items[m_length].i64 &= int64_t(0xFFFFFFFF00000000ull);
}

int32_t CDS_List::FindIndex(const ScriptValue& value) const {
    for (int32_t i = 0; i < m_length; ++i)
        if (DS_Equal(m_items[i], value)) return i;
    return -1;
}

void CDS_List::Sort(bool ascending) {
    // A descending sort passes equal items as it goes, so their runs come out reversed: sorting
    // the reversed list, equal items kept in order, gives exactly that.
    if (!ascending) std::reverse(m_items, m_items + m_length);
    const int32_t sign = ascending ? 1 : -1;
    DS_MergeSort(m_items, m_length,
                 [sign](const ScriptValue& a, const ScriptValue& b) { return DS_Compare(a, b) * sign > 0; });
}

void CDS_List::Shuffle() {
    for (int64_t k = 0; k < 8 * int64_t(m_length); ++k) {
        const uint32_t i = Random_Int(m_length), j = Random_Int(m_length);
        std::swap(m_items[i], m_items[j]);
    }
}

void CDS_List::CopyFrom(const CDS_List& source) {
    if (&source == this) return;
    Reserve(source.m_capacity);
    DS_CopyScope scope;
    // Every storage slot of the source, leftovers included, as the list's storage is its image.
    for (int32_t i = 0; i < source.m_capacity; ++i) {
        m_items[i].Assign(source.m_items[i]);
        if (i < source.m_length) DS_CopyScope::Adopt(m_items[i]);
    }
    // Our items beyond the source's storage would stay behind as leftovers still holding their
    // references, which nothing releases later.
    for (int32_t i = source.m_capacity; i < m_length; ++i) MakeUndefined(m_items[i]);
    m_length = source.m_length;
}

void CDS_List::Clear() {
    DS_SweepScope sweep(this);
    for (int32_t i = 0; i < m_length; ++i) {
        sweep.Sweep(m_items[i]);
        m_items[i].kind &= 0xFFFF;
        MakeUndefined(m_items[i]);
    }
    m_length = 0;
}

void CDS_List::MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const {
    for (int32_t i = 0; i < m_length; ++i) visit(m_items[i], context);
}

void CDS_List::WriteToStream(CStream& out) const {
    out.WriteInteger(DS_HEADER_LIST);
    out.WriteInteger(m_length);
    for (int32_t i = 0; i < m_length; ++i) DS_WriteValue(out, m_items[i]);
}

bool CDS_List::ReadFromText(const char* text, bool legacy) {
    DS_TextReader reader;
    int32_t count;
    if (!DS_OpenText(reader, text, DS_HEADER_LIST, legacy) || !DS_ReadCount(reader, count)) return false;
    ScriptValue* items = DS_AllocValues(count);
    if (!DS_ReadValues(items, count, reader)) {
        DS_FreeValues(items, count);
        return false;
    }
    Clear();
    MemoryManager_Free(m_items);
    // Storage sized exactly to the count read; values move in with their arrays' ownership.
    m_items = DS_AllocValues(count);
    for (int32_t i = 0; i < count; ++i) DS_MoveValue(m_items[i], items[i]);
    MemoryManager_Free(items);
    m_length = m_capacity = count;
    return true;
}
