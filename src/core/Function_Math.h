// Registration of the math builtins ("Math.." family), string builtins included, at start-up.
#pragma once

// Registers every math and string builtin, in the family's order.
void Math_RegisterBuiltins();
