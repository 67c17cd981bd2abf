// The gpu_* builtins: the cached render and sampler states of GPUState set and read by scripts
// with Direct3D 9's numbers, pushed and popped, and taken to and from a ds map.
#pragma once
#include <span>

#include "core/Code_Builtins.h"

// The 42 names, in their registration order (images in the layer format).
std::span<const BuiltinRegistration> Gpu_Builtins();
