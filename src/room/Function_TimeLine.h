// The timeline builtins of the resource family: names, the list and moments.
#pragma once

// Registers them in their order.
void TimeLine_RegisterBuiltins();
