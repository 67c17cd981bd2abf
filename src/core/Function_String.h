// Registration of the string builtins; Math_RegisterBuiltins calls it in its place in the family.
#pragma once

void Function_String_Init();
