// The ds list: a growable array of script values, also the nested list a map or list can own
// and the list the JSON reader builds for an array.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CStream;

class CDS_List {
public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    // Add, Insert and Set change nothing when the storage would have to grow beyond
    // DS_MAX_SLOTS (DS_Pool.h).
    void Add(const ScriptValue& value) {
        // Inline while there is room: scripts fill lists an item at a time.
        if (m_length < m_capacity) {
            m_items[m_length].Assign(value);
            ++m_length;
            return;
        }
        AddGrowing(value);
    }
    void Insert(int32_t position, const ScriptValue& value);
    // Extends the list to hold `position`; `old` (when given) receives the slot's previous
    // content, whole. Skipped positions read as undefined.
    void Set(int32_t position, const ScriptValue& value, ScriptValue* old = nullptr);
    void Replace(int32_t position, const ScriptValue& value);
    void Delete(int32_t position);
    int32_t FindIndex(const ScriptValue& value) const;
    // The item, whole, or null outside 0..length-1.
    ScriptValue* GetItem(int32_t position) const {
        return uint32_t(position) < uint32_t(m_length) ? &m_items[position] : nullptr;
    }
    // The item at a position the caller has checked against Size(), whole.
    const ScriptValue& ItemAt(int32_t position) const { return m_items[position]; }
    int32_t Size() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }
    void Sort(bool ascending);
    void Shuffle();
    // An image of the source, marks included, each marked structure deep-copied (DS_CopyScope).
    void CopyFrom(const CDS_List& source);
    // The nested sweep, then every item released.
    void Clear();
    void MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const;

    // Text form 302 (reads 301 and 302). False leaves the list as it was.
    void WriteToStream(CStream& out) const;
    bool ReadFromText(const char* text, bool legacy);

private:
    // False, changing nothing, beyond DS_MAX_SLOTS.
    bool Reserve(int64_t capacity);
    void AddGrowing(const ScriptValue& value);

    int32_t m_length = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
};
