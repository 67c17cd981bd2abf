// How the debugger is sent a script value: the whole kind word, then by kind a number, a text or a
// reference. References of arrays, pointers and objects are handles of this connection: small
// numbers the debugger may hand back, never addresses.
//
// A handle keeps a reference to its array, so that the array it names can never be freed and
// reused behind it; an array only the table still holds counts as freed, reads as null and is
// let go of. Objects are checked against the global object table on every use. Pointers are
// never followed. Main thread only.
#pragma once
#include <cstdint>

class DebugReply;
class QxObjectBase;
struct ScriptArray;
struct ScriptValue;

void Debug_WriteValue(DebugReply& reply, const ScriptValue& value);

// The live item a handle names, or null: a handle never handed out, one of another kind, an
// array only the table holds any more, an object that left the object table.
ScriptArray* Debug_FindArray(uint64_t handle);
QxObjectBase* Debug_FindObject(uint64_t handle);
// Lets go of the arrays only the table holds and forgets the objects that are gone.
void Debug_SweepHandles();
int32_t Debug_HandleCount();
// Forgets every handle and lets go of every array: the debugger left, or the network is reset.
void Debug_ResetHandles();
