// The shader builtins: shader_*, shaders_are_supported and the texture-stage builtins.
#pragma once

// Registers the family's names in their builtin order.
void Shader_RegisterBuiltins();
