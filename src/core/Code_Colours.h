// The colours scripts name with the c_ constants, as 0xBBGGRR. The constant table registers them
// and the runner's own code draws with them, so each value is written here only.
#pragma once
#include <cstdint>

inline constexpr int32_t c_aqua = 0xFFFF00;
inline constexpr int32_t c_black = 0x000000;
inline constexpr int32_t c_blue = 0xFF0000;
inline constexpr int32_t c_dkgray = 0x404040;
inline constexpr int32_t c_fuchsia = 0xFF00FF;
inline constexpr int32_t c_gray = 0x808080;
inline constexpr int32_t c_green = 0x008000;
inline constexpr int32_t c_lime = 0x00FF00;
inline constexpr int32_t c_ltgray = 0xC0C0C0;
inline constexpr int32_t c_maroon = 0x000080;
inline constexpr int32_t c_navy = 0x800000;
inline constexpr int32_t c_olive = 0x008080;
inline constexpr int32_t c_purple = 0x800080;
inline constexpr int32_t c_red = 0x0000FF;
inline constexpr int32_t c_silver = 0xC0C0C0;
inline constexpr int32_t c_teal = 0x808000;
inline constexpr int32_t c_white = 0xFFFFFF;
inline constexpr int32_t c_yellow = 0x00FFFF;
inline constexpr int32_t c_orange = 0x40A0FF;
