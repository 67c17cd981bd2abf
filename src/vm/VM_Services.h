// What the runner uses of the bytecode interpreter.
//
// VM_Init is the start-up step "VM Init": for an image whose code is bytecode (a non-empty
// "CODE" chunk and no compiled function table) it lends the code objects the interpreter;
// compiled games never make a block nor enter it. An image that switches the script object model
// on is refused with a console line until the object model exists.
#pragma once
#include <cstdint>

#include "vm/VM_State.h"

void VM_Init();
// The route of calls of extension ids out of bytecode; the runner installs Extension_Call.
void VM_SetExtensionCall(VMExtensionCall call);

// How often the game's code entered the interpreter since VM_Init: code objects bound to
// bytecode, and units run.
struct VMCounters {
    int64_t binds = 0;
    int64_t runs = 0;
};
VMCounters VM_Counters();
