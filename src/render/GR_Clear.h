// Clearing the render targets, their depth buffer and stencil: for draw_clear, device start and
// reset, and room drawing. Only the current viewport is cleared, so a room drawn through several
// views keeps the views already drawn. On adapters with the manual-clears workaround a quad is
// drawn over the viewport with a fixed state instead of asking the device.
#pragma once
#include <cstdint>

inline constexpr uint32_t GR_CLEAR_COLOUR = 0x1, GR_CLEAR_DEPTH = 0x2, GR_CLEAR_STENCIL = 0x4;

// colour 0xAABBGGRR; flags GR_CLEAR_*. Nothing without a device, with flags 0 or outside a scene.
void GR_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
