// The layer builtins: creating, finding, moving and querying layers, instances on layers,
// elements by id, the room the layer builtins act on and the forced drawing depth.
#pragma once

// Registers the 37 layer builtins in their order (part of Layer_InitFunctions).
void Layer_RegisterLayerBuiltins();
