// The background and sprite element builtins: creating, finding and destroying those elements on
// layers and setting and reading their fields.
#pragma once

// Registers the 48 background and sprite element builtins in their order (part of
// Layer_InitFunctions).
void Layer_RegisterElementBuiltins();
