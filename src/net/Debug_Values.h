// How the debugger is sent a script value: the whole kind word, then by kind a number, a text or a
// reference. References are u64 handles, never addresses.
//
// STAND-IN: every reference is sent as 0 (null) until handles are kept.
#pragma once

class DebugReply;
struct ScriptValue;

void Debug_WriteValue(DebugReply& reply, const ScriptValue& value);
