// Inside the texture module: what its files tell each other.
#pragma once

struct DeviceTexture;

// The render-target records let go of a texture that is being freed or flushed.
void GR_D3D_ForgetRenderTargetTexture(const DeviceTexture* texture);
// Releases every saved level and empties the records.
void GR_D3D_ResetRenderTargets();
// Frees every device texture on the list.
void GR_D3D_FreeAllTextures();
