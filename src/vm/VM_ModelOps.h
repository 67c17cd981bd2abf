// The operators' semantics under the script object model: operands converted the ECMAScript way
// (ToPrimitive, ToNumber, ToInt32, ToUint32, ToBoolean) and compared by the model's equality and
// relational comparison. Installed behind the operators' seam when the model starts.
#pragma once
#include <cstdint>

#include "vm/VM_Exec.h"

// The seam's executor: every operator word whose mode asks for the model.
uint8_t* VM_ModelOperatorExec(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* frame);
