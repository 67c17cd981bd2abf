/*
 * Implements the stack, queue and priority queue on DS_ValueArray slots. A popped or dequeued item
 * stays in its slot as a leftover, so the caller gets a pointer and must read it before the
 * container changes again. Because leftovers keep their payloads, releasing runs over the capacity
 * and not over the live count. Text is written as a header number, the counts and then the values;
 * reading fills new blocks and adopts them only when the whole text was good, so a failed read
 * leaves the container as it was.
 */
#include "data/DS_Sequence.h"

#include "core/MemoryManager.h"
#include "core/Stream_Memory.h"
#include "data/DS_Pool.h"
#include "data/DS_Text.h"

namespace {
// Growth is asked for as index plus 16: a stack full at 16 items asks for 32 slots.
constexpr int32_t kGrowStep = 16;
// A queue whose head is at 16 or below is never compacted, which spares short queues the moving.
constexpr int32_t kQueueCompactAbove = 16;

// Plain assignment copies the slot bitwise, as TakeBest also relies on, so the payload has to be
// freed first.
void Release(ScriptValue& slot) {
    slot.FreePayload();
    slot = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void WriteValues(CStream& out, const ScriptValue* items, int32_t count) {
    for (int32_t i = 0; i < count; ++i) DS_WriteValue(out, items[i]);
}

// `count` values from the text into a new block; null (and false) when the text falls short.
bool ReadBlock(DS_TextReader& reader, int32_t count, ScriptValue*& block) {
    block = DS_AllocValues(count);
    if (DS_ReadValues(block, count, reader)) return true;
    // The whole block goes, values read before the text ran short included; the caller owns a
    // block only on true.
    DS_FreeValues(block, count);
    block = nullptr;
    return false;
}
}  // namespace

// ---- value storage ----

bool DS_ValueArray::Grow(int64_t newCapacity) { return DS_GrowSlots(items, capacity, newCapacity); }

void DS_ValueArray::ReleaseAll() {
    for (int32_t i = 0; i < capacity; ++i) Release(items[i]);
}

// Leaves the array as newly built, so a later push or add can grow it again from nothing.
void DS_ValueArray::Free() {
    for (int32_t i = 0; i < capacity; ++i) items[i].FreePayload();
    MemoryManager_Free(items);
    items = nullptr;
    capacity = 0;
}

// Copies leftovers too, because the array knows only its capacity and not which slots are live.
// With 16 source slots and 32 here, slots 0 to 15 are assigned and 16 to 31 released.
void DS_ValueArray::CopySlotsFrom(const DS_ValueArray& source) {
    Grow(source.capacity);
    for (int32_t i = 0; i < source.capacity; ++i) items[i].Assign(source.items[i]);
    for (int32_t i = source.capacity; i < capacity; ++i) Release(items[i]);
}

void DS_ValueArray::Adopt(ScriptValue* values, int32_t count) {
    Free();
    items = DS_AllocValues(count);
    for (int32_t i = 0; i < count; ++i) DS_MoveValue(items[i], values[i]);
    // Only the block itself is freed: its payloads were moved and now belong to items.
    MemoryManager_Free(values);
    capacity = count;
}

// ---- stack ----

void CDS_Stack::Push(const ScriptValue& value) {
    // The sum is taken in 64 bits, so it cannot wrap before Grow checks it against the limit.
    if (m_count >= m_slots.capacity && !m_slots.Grow(int64_t(m_count) + kGrowStep)) return;
    m_slots.items[m_count++].Assign(value);
}

const ScriptValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    // Only the count drops. The next push writes to this same slot, which ends the use of the
    // returned pointer.
    return &m_slots.items[--m_count];
}

const ScriptValue* CDS_Stack::Top() const { return m_count > 0 ? &m_slots.items[m_count - 1] : nullptr; }

void CDS_Stack::CopyFrom(const CDS_Stack& source) {
    if (&source == this) return;
    m_slots.CopySlotsFrom(source.m_slots);
    m_count = source.m_count;
}

void CDS_Stack::Clear() {
    m_slots.Free();
    m_count = 0;
}

void CDS_Stack::MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const {
    for (int32_t i = 0; i < m_count; ++i) visit(m_slots.items[i], context);
}

void CDS_Stack::WriteToStream(CStream& out) const {
    out.WriteInteger(DS_HEADER_STACK);
    out.WriteInteger(m_count);
    WriteValues(out, m_slots.items, m_count);
}

bool CDS_Stack::ReadFromText(const char* text, bool legacy) {
    DS_TextReader reader;
    int32_t count;
    ScriptValue* block;
    if (!DS_OpenText(reader, text, DS_HEADER_STACK, legacy) || !DS_ReadCount(reader, count) ||
        !ReadBlock(reader, count, block))
        return false;
    m_slots.Adopt(block, count);
    m_count = count;
    return true;
}

// ---- queue ----

void CDS_Queue::Enqueue(const ScriptValue& value) {
    // The test is on the tail index, not on Size(): slots below the head are reused only after
    // Dequeue compacts or Clear resets.
    if (m_tail >= m_slots.capacity && !m_slots.Grow(int64_t(m_tail) + kGrowStep)) return;
    m_slots.items[m_tail++].Assign(value);
}

const ScriptValue* CDS_Queue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int32_t taken = m_head++;
    // Once more than half the storage lies below the head, the items move down. The slot just
    // handed out lies above the moved range, so the caller still reads it there.
    if (m_head > kQueueCompactAbove && m_head > m_tail / 2) {
        // With m_tail 20 and m_head just raised to 17, items 17 to 19 are copied to slots 0 to 2,
        // leaving tail 3 and head 0. The item handed out is still in slot 16.
        for (int32_t i = m_head; i < m_tail; ++i) m_slots.items[i - m_head].Assign(m_slots.items[i]);
        // The tail has to be lowered first, while m_head still holds the distance moved.
        m_tail -= m_head;
        m_head = 0;
    }
    return &m_slots.items[taken];
}

const ScriptValue* CDS_Queue::Head() const { return m_head < m_tail ? &m_slots.items[m_head] : nullptr; }
const ScriptValue* CDS_Queue::Tail() const { return m_head < m_tail ? &m_slots.items[m_tail - 1] : nullptr; }

void CDS_Queue::CopyFrom(const CDS_Queue& source) {
    if (&source == this) return;
    // Slots keep their positions in the copy, so the source's head and tail fit it unchanged.
    m_slots.CopySlotsFrom(source.m_slots);
    m_tail = source.m_tail;
    m_head = source.m_head;
}

void CDS_Queue::Clear() {
    m_slots.ReleaseAll();
    m_tail = m_head = 0;
}

void CDS_Queue::MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const {
    // Covers the whole capacity, since slots outside head to tail can still hold references.
    for (int32_t i = 0; i < m_slots.capacity; ++i) visit(m_slots.items[i], context);
}

void CDS_Queue::WriteToStream(CStream& out) const {
    out.WriteInteger(DS_HEADER_QUEUE);
    out.WriteInteger(m_tail);
    out.WriteInteger(m_head);
    out.WriteInteger(m_slots.capacity);
    // All slots are written, leftovers included, so that the head and tail written above stay
    // valid positions when read back.
    WriteValues(out, m_slots.items, m_slots.capacity);
}

bool CDS_Queue::ReadFromText(const char* text, bool legacy) {
    DS_TextReader reader;
    if (!DS_OpenText(reader, text, DS_HEADER_QUEUE, legacy)) return false;
    // Tail comes before head in the text, the order WriteToStream uses.
    const int32_t tail = reader.in.ReadInteger();
    const int32_t head = reader.in.ReadInteger();
    int32_t capacity;
    ScriptValue* block;
    // Head and tail must lie within the slots that the text holds, head first.
    if (!DS_ReadCount(reader, capacity) || head < 0 || head > tail || tail > capacity ||
        !ReadBlock(reader, capacity, block))
        return false;
    m_slots.Adopt(block, capacity);
    m_tail = tail;
    m_head = head;
    return true;
}

// ---- priority queue ----

void CDS_Priority::Add(const ScriptValue& value, const ScriptValue& priority) {
    // Value and priority of an entry share one index. Both arrays are grown by the same request,
    // so testing the capacity of one is enough.
    if (m_count >= m_values.capacity) {
        const int64_t grown = int64_t(m_count) + kGrowStep;
        if (!m_values.Grow(grown) || !m_priorities.Grow(grown)) return;
    }
    m_values.items[m_count].Assign(value);
    m_priorities.items[m_count].Assign(priority);
    ++m_count;
}

// A linear search that gives the lowest match: with duplicate values, changing, finding or
// deleting touches only the first stored.
int32_t CDS_Priority::FindValue(const ScriptValue& value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (DS_Equal(m_values.items[i], value)) return i;
    return -1;
}

void CDS_Priority::ChangePriority(const ScriptValue& value, const ScriptValue& priority) {
    const int32_t i = FindValue(value);
    if (i >= 0) m_priorities.items[i].Assign(priority);
}

const ScriptValue* CDS_Priority::FindPriority(const ScriptValue& value) const {
    const int32_t i = FindValue(value);
    return i >= 0 ? &m_priorities.items[i] : nullptr;
}

// Multiplying by the sign lets one loop serve both directions. For priorities 5, 2, 2 and sign -1,
// position 1 beats 0, and position 2 only ties, so 1 is kept. An empty queue would also give 0, so
// callers check the count first.
int32_t CDS_Priority::Best(int32_t sign) const {
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i)
        if (DS_Compare(m_priorities.items[i], m_priorities.items[best]) * sign > 0) best = i;
    return best;
}

const ScriptValue* CDS_Priority::FindMin() const { return m_count > 0 ? &m_values.items[Best(-1)] : nullptr; }
const ScriptValue* CDS_Priority::FindMax() const { return m_count > 0 ? &m_values.items[Best(1)] : nullptr; }

void CDS_Priority::TakeBest(ScriptValue& result, int32_t sign) {
    if (m_count == 0) {
        result.Assign(ScriptValue::FromReal(0.0));
        return;
    }
    const int32_t best = Best(sign);
    // The result takes its own copy before the slot's payload is freed.
    result.Assign(m_values.items[best]);
    m_values.items[best].FreePayload();
    m_priorities.items[best].FreePayload();
    // The last entry moves in bitwise; its old slots become plain reals, never released twice.
    const int32_t last = --m_count;
    // When the best entry is itself the last, these copies change nothing, and the kind resets
    // below are what stop the freed payloads from being released again.
    m_values.items[best] = m_values.items[last];
    m_priorities.items[best] = m_priorities.items[last];
    m_values.items[last].kind = VALUE_REAL;
    m_priorities.items[last].kind = VALUE_REAL;
}

void CDS_Priority::DeleteMin(ScriptValue& result) { TakeBest(result, -1); }
void CDS_Priority::DeleteMax(ScriptValue& result) { TakeBest(result, 1); }

// The last entry fills the gap, so storage order changes: deleting B from A, B, C, D leaves A, D,
// C. That order decides ties in Best.
void CDS_Priority::DeleteValue(const ScriptValue& value) {
    const int32_t i = FindValue(value);
    if (i < 0) return;
    const int32_t last = --m_count;
    // The last entry is copied with references; its slots keep theirs as leftovers.
    m_values.items[i].Assign(m_values.items[last]);
    m_priorities.items[i].Assign(m_priorities.items[last]);
}

void CDS_Priority::CopyFrom(const CDS_Priority& source) {
    if (&source == this) return;
    m_values.CopySlotsFrom(source.m_values);
    m_priorities.CopySlotsFrom(source.m_priorities);
    m_count = source.m_count;
}

void CDS_Priority::Clear() {
    m_values.Free();
    m_priorities.Free();
    m_count = 0;
}

void CDS_Priority::MarkForGC(void (*visit)(const ScriptValue&, void*), void* context) const {
    for (int32_t i = 0; i < m_values.capacity; ++i) visit(m_values.items[i], context);
    for (int32_t i = 0; i < m_priorities.capacity; ++i) visit(m_priorities.items[i], context);
}

void CDS_Priority::WriteToStream(CStream& out) const {
    out.WriteInteger(DS_HEADER_PRIORITY);
    out.WriteInteger(m_count);
    // Priorities go before values, and ReadFromText has to take them in the same order.
    WriteValues(out, m_priorities.items, m_count);
    WriteValues(out, m_values.items, m_count);
}

bool CDS_Priority::ReadFromText(const char* text, bool legacy) {
    DS_TextReader reader;
    int32_t count;
    ScriptValue *priorities, *values;
    // Each entry needs a priority and a value, hence twice the smallest size of one value when the
    // count is checked.
    if (!DS_OpenText(reader, text, DS_HEADER_PRIORITY, legacy) ||
        !DS_ReadCount(reader, count, 2 * DS_TEXT_MIN_VALUE_BYTES) || !ReadBlock(reader, count, priorities))
        return false;
    if (!ReadBlock(reader, count, values)) {
        // The priorities are not yet adopted, so nothing else would free them.
        DS_FreeValues(priorities, count);
        return false;
    }
    // Adopting waits until both blocks are complete, which keeps the two arrays at the same
    // length.
    m_priorities.Adopt(priorities, count);
    m_values.Adopt(values, count);
    m_count = count;
    return true;
}
