// What the runner uses of the bytecode interpreter at start-up.
//
// STAND-IN: the interpreter work replaces this file and keeps the name. Until then there is no
// breakpoint table to clear.
#pragma once

void VM_Init();
