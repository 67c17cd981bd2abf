// STAND-IN for the interpreter's start-up; see the header.
#include "vm/VM_Services.h"

void VM_Init() {}
