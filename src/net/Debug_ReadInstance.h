// What the debugger is sent of instances and objects: the instance record, the lists of variables
// an object holds, and the counted lists they travel in.
#pragma once
#include <cstdint>

class CInstance;
class DebugReply;
class QxObjectBase;

// A list with a leading u32 count: the count goes out as 0 and is written over on Close with the
// entries added, so only entries that were written are counted.
class DebugCountedList {
public:
    explicit DebugCountedList(DebugReply& reply);
    void Add() { ++m_count; }
    void Close();

private:
    DebugReply& m_reply;
    int32_t m_position;
    uint32_t m_count = 0;
};

// Variable ids the lists give each slot: an instance's own variables, the frame's locals.
constexpr int32_t DEBUG_INSTANCE_VARIABLE_BASE = 100000;
constexpr int32_t DEBUG_LOCAL_VARIABLE_BASE = 200000;

// Entries {s32 base + slot, value} for every slot of the object that is set; an empty list for no
// object.
void Debug_WriteSlotList(DebugReply& reply, const QxObjectBase* object, int32_t base);
// The 80 fields of an instance, its bounding box brought up to date first.
void Debug_WriteInstance(DebugReply& reply, CInstance* instance);
// Entries {text name, value} of an object's named properties in the order its property iterator
// gives them, internal names left out.
void Debug_WriteObjectProperties(DebugReply& reply, QxObjectBase* object);
