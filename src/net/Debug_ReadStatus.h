// What the frame status (command 1) and the paused frame state (command 11) both send: the memory
// the game has in use and the console text collected for the debugger.
#pragma once
#include <cstdint>

class DebugReply;

// The runtime heap's bytes in use, less the reply being written: the debugger's own buffer is not
// the game's. The link's other buffers (datagrams, the console text) live outside that heap, and
// arrays that only the debugger's handles still hold are let go of before counting.
uint32_t Debug_MemoryInUse(const DebugReply& reply);
// The console text collected since the last call, as a text, and the collection emptied; empty
// unless "-debugconsole" asked for the text to be forwarded.
void Debug_WriteConsoleOutput(DebugReply& reply);
