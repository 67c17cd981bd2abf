// The three sequential ds kinds: stack, queue and priority queue. None of them owns nested
// structures: their values are never swept.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CStream;

// Value storage of a sequence: `capacity` slots, those past the live items holding leftovers
// (copies already handed out, keeping their references until overwritten or released).
struct DS_ValueArray {
    ScriptValue* items = nullptr;
    int32_t capacity = 0;

    // False, changing nothing, beyond DS_MAX_SLOTS (DS_Pool.h): a push, enqueue or add that
    // needs such growth is refused.
    bool Grow(int64_t newCapacity);
    // Every slot released and made undefined; the storage stays.
    void ReleaseAll();
    // Every slot released and the storage freed.
    void Free();
    // Slots 0..source capacity-1 become copies of the source's (growing first); slots beyond
    // that are released, so no leftover of ours outlives the copy unseen.
    void CopySlotsFrom(const DS_ValueArray& source);
    // Takes `count` values read from a text as the whole storage (capacity = count).
    void Adopt(ScriptValue* values, int32_t count);
};

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack() { Clear(); }
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const ScriptValue& value);
    // The popped item (it stays in its slot as a leftover) or null when empty.
    const ScriptValue* Pop();
    const ScriptValue* Top() const;
    int32_t Size() const { return m_count; }
    // The n-th item from the top (0 the top), whole; null outside 0..Size()-1.
    ScriptValue* FromTop(int32_t n) const {
        return uint32_t(n) < uint32_t(m_count) ? &m_slots.items[m_count - 1 - n] : nullptr;
    }
    void CopyFrom(const CDS_Stack& source);
    // Every slot released, leftovers included, and the storage freed.
    void Clear();
    void MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const;
    void WriteToStream(CStream& out) const;  // form 102
    bool ReadFromText(const char* text, bool legacy);

private:
    int32_t m_count = 0;
    DS_ValueArray m_slots;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue() { m_slots.Free(); }
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const ScriptValue& value);
    // The oldest item, or null when empty; valid until the next change of the queue.
    const ScriptValue* Dequeue();
    const ScriptValue* Head() const;
    const ScriptValue* Tail() const;
    int32_t Size() const { return m_tail - m_head; }
    // The n-th item from the head (0 the head), whole; null outside 0..Size()-1.
    ScriptValue* FromHead(int32_t n) const {
        return uint32_t(n) < uint32_t(Size()) ? &m_slots.items[m_head + n] : nullptr;
    }
    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    void CopyFrom(const CDS_Queue& source);
    // Empty; every slot released, storage kept.
    void Clear();
    void MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const;
    void WriteToStream(CStream& out) const;  // form 202
    // Head and tail are checked against each other and the slots the text holds.
    bool ReadFromText(const char* text, bool legacy);

private:
    int32_t m_tail = 0;
    int32_t m_head = 0;
    DS_ValueArray m_slots;
};

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority() { Clear(); }
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const ScriptValue& value, const ScriptValue& priority);
    void ChangePriority(const ScriptValue& value, const ScriptValue& priority);
    const ScriptValue* FindPriority(const ScriptValue& value) const;
    const ScriptValue* FindMin() const;
    const ScriptValue* FindMax() const;
    // The removed value into `result`; real 0 when empty.
    void DeleteMin(ScriptValue& result);
    void DeleteMax(ScriptValue& result);
    void DeleteValue(const ScriptValue& value);
    int32_t Size() const { return m_count; }
    // The n-th entry in storage order, whole; null outside 0..Size()-1.
    ScriptValue* ValueAt(int32_t n) const { return uint32_t(n) < uint32_t(m_count) ? &m_values.items[n] : nullptr; }
    const ScriptValue* PriorityAt(int32_t n) const {
        return uint32_t(n) < uint32_t(m_count) ? &m_priorities.items[n] : nullptr;
    }
    void CopyFrom(const CDS_Priority& source);
    void Clear();
    void MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const;
    void WriteToStream(CStream& out) const;  // form 502
    bool ReadFromText(const char* text, bool legacy);

private:
    // Lowest position whose priority is best in direction `sign` (-1 minimum, 1 maximum).
    int32_t Best(int32_t sign) const;
    void TakeBest(ScriptValue& result, int32_t sign);
    int32_t FindValue(const ScriptValue& value) const;

    int32_t m_count = 0;
    DS_ValueArray m_values;
    DS_ValueArray m_priorities;
};
