// The game-structure dump (command 2): code units with their bytecode, objects with their events,
// scripts, the names the code refers to, room creation codes and time lines, in one reply.
//
// No memory address leaves the process. A code address is the link's handle for a unit's block,
// (code index + 1) << 32, to which breakpoints add byte offsets; a unit compiled into the program
// has no block and goes with length 0 and address 0. The string table's address is a fixed tag.
// Rooms and time lines sit above the link: the runner lends them through a source it installs.
#pragma once
#include <cstdint>
#include <vector>

class CCode;
class DebugReply;

// One instance record of a room: its creation code (null for none) and its id.
struct DebugInstanceCode {
    const CCode* code = nullptr;
    int32_t id = -1;
};
struct DebugRoomView {
    const char* name = nullptr;  // null: an empty slot
    const CCode* creationCode = nullptr;
    std::vector<DebugInstanceCode> instances;  // every record, in record order
};
// A moment runs its event's code or, without an event, the script of that index.
struct DebugMomentView {
    int32_t time = 0;
    const CCode* event = nullptr;
    int32_t script = -1;
};
struct DebugTimelineView {
    const char* name = nullptr;  // null: an empty slot
    std::vector<DebugMomentView> moments;
};
struct DebugStructureSource {
    int32_t (*roomCount)() = nullptr;
    void (*room)(int32_t index, DebugRoomView& view) = nullptr;
    int32_t (*timelineCount)() = nullptr;
    void (*timeline)(int32_t index, DebugTimelineView& view) = nullptr;
    // The debug-information file's name of the n-th instance creation code listed, or null.
    const char* (*instanceCodeName)(int32_t n) = nullptr;
};
// Missing members read as no rooms, no time lines, no names.
void Debug_InstallStructureSource(const DebugStructureSource& source);

// The handle of the unit's bytecode block; 0 for compiled code and for no code.
uint64_t Debug_CodeAddress(const CCode* code);
// The tag sent where the string table's address would go: below every code address.
inline constexpr uint64_t kDebugStringTableTag = 0x53545247;  // "STRG"

// Writes the dump after the reply's header and says its length on the debug console; the caller
// writes the length and sends it.
void Debug_SendGameStructure(DebugReply& reply);
