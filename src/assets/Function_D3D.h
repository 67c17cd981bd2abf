// The 3D drawing builtins (d3d_*), and the registration of every 3D family: the d3d_* and
// d3d_light_* names for older images, the matrix and frustum names and the two flushes for every
// image, the matrix stack, gpu_* and draw_light_* names for images in the layer format.
#pragma once

void D3D_RegisterBuiltins();
// The script matrix stack, the lights and the 3D models back to their start (game end, restart).
void D3D_ResetState();
