#include "data/DS_List.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

namespace {
// Longer lists of kinds without one order sort in merge order, which differs from the insertion
// order only where the comparison is no order at all; an insertion sort of them would take time
// growing with the square of the length.
constexpr int32_t kDirectInsertionLength = 2048;

// The kinds that have one order of their own, reals (bools among them) by value, then NaNs, then
// strings by their bytes, in which the ds comparison with any one of them stops the walk on a
// prefix. A bool and a string each compare above the other, so they may not meet.
struct SortKey {
    enum Rank : uint8_t { Number, NaN, Text };
    Rank rank;
    double real;
    const char* text;
};

bool KeyBefore(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.rank == SortKey::Text ? std::strcmp(a.text, b.text) < 0 : a.real < b.real;
}

bool SameKey(const SortKey& a, const SortKey& b) { return !KeyBefore(a, b) && !KeyBefore(b, a); }

// The items' keys; none when some item has none, or bools meet strings.
std::vector<SortKey> KeysOf(const ScriptValue* items, int32_t length) {
    std::vector<SortKey> keys(static_cast<size_t>(length));
    bool bools = false, texts = false;
    for (int32_t i = 0; i < length; ++i) {
        const ScriptValue& v = items[i];
        const uint32_t kind = v.Kind();
        if (kind == VALUE_REAL || kind == VALUE_BOOL) {
            keys[size_t(i)] = {std::isnan(v.real) ? SortKey::NaN : SortKey::Number, v.real, nullptr};
            bools = bools || kind == VALUE_BOOL;
        } else if (kind == VALUE_STRING && v.GetText()) {
            keys[size_t(i)] = {SortKey::Text, 0, v.GetText()};
            texts = true;
        } else {
            return {};
        }
    }
    if (bools && texts) return {};
    return keys;
}

// Whether the walking item x comes to rest right of its neighbour: ascending it passes only
// neighbours above it, descending every one not above it.
bool Stops(const ScriptValue& neighbour, const ScriptValue& x, bool ascending) {
    return (DS_Compare(neighbour, x) > 0) != ascending;
}

// The items in their own order (descending: reversed), items of one key in the order the
// insertion sort leaves them when the comparison follows the keys: as they came ascending, the
// other way round descending, since a descending walk passes equal items.
std::vector<int32_t> KeyOrder(const std::vector<SortKey>& keys, bool ascending) {
    std::vector<int32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
    std::sort(order.begin(), order.end(), [&keys, ascending](int32_t a, int32_t b) {
        const SortKey& ka = keys[size_t(a)];
        const SortKey& kb = keys[size_t(b)];
        if (KeyBefore(ka, kb)) return ascending;
        if (KeyBefore(kb, ka)) return !ascending;
        return ascending ? a < b : a > b;
    });
    return order;
}

// Whether the comparison answers as the keys do, both ways round: neighbours of one key equal,
// of two keys apart. Then it is an order on these items (a difference only grows with the
// distance in the order), and every insertion sort comes to KeyOrder. Reals nearer than the
// precision, equal infinities and NaNs make it answer otherwise.
bool ComparisonFollowsKeys(const ScriptValue* items, const std::vector<SortKey>& keys,
                           const std::vector<int32_t>& order, bool ascending) {
    for (size_t k = 1; k < order.size(); ++k) {
        const int32_t a = order[k - 1], b = order[k];
        const int32_t expected = SameKey(keys[size_t(a)], keys[size_t(b)]) ? 0 : ascending ? -1 : 1;
        if (DS_Compare(items[a], items[b]) != expected || DS_Compare(items[b], items[a]) != -expected) return false;
    }
    return true;
}

// The items placed in `order` bitwise, marks and references going with them.
void Permute(ScriptValue* items, const std::vector<int32_t>& order) {
    std::vector<ScriptValue> placed(order.size());
    for (size_t k = 0; k < order.size(); ++k) placed[k] = items[order[k]];
    std::memcpy(static_cast<void*>(items), placed.data(), sizeof(ScriptValue) * placed.size());
}
}  // namespace

void CDS_List::Sort(bool ascending) {
    if (m_length < 2) return;
    const ScriptValue* items = m_items;
    const std::vector<SortKey> keys = KeysOf(items, m_length);
    if (!keys.empty()) {
        std::vector<int32_t> order = KeyOrder(keys, ascending);
        if (!ComparisonFollowsKeys(items, keys, order, ascending)) {
            // Ascending the neighbours that stop an item are those not above it, low in the
            // order; descending those above it, high in the order.
            auto stops = [items, ascending](int32_t p, int32_t x) { return Stops(items[p], items[x], ascending); };
            auto first = [&keys, ascending](int32_t a, int32_t b) {
                return ascending ? KeyBefore(keys[size_t(a)], keys[size_t(b)]) : KeyBefore(keys[size_t(b)], keys[size_t(a)]);
            };
            order = DS_InsertionOrder(m_length, stops, first).Order();
        }
        Permute(m_items, order);
    } else if (m_length <= kDirectInsertionLength) {
        for (int32_t i = 1; i < m_length; ++i) {
            for (int32_t j = i; j > 0 && !Stops(m_items[j - 1], m_items[j], ascending); --j)
                std::swap(m_items[j - 1], m_items[j]);
        }
    } else {
        // A descending sort passes equal items as it goes, so their runs come out reversed:
        // sorting the reversed list, equal items kept in order, gives exactly that.
        if (!ascending) std::reverse(m_items, m_items + m_length);
        const int32_t sign = ascending ? 1 : -1;
        DS_MergeSort(m_items, m_length,
                     [sign](const ScriptValue& a, const ScriptValue& b) { return DS_Compare(a, b) * sign > 0; });
    }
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
