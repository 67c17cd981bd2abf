// The background builtins of the resource family: queries, making backgrounds at run time,
// replacing, deleting, duplicating, assigning and saving them.
#pragma once

// Registers them in their order.
void Background_RegisterBuiltins();
