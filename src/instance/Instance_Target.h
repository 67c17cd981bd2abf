// How builtins name the instances they act on: -1 self, -2 other, -3 every instance, -4 none,
// 0 to 99999 an object (itself or any object below it), 100000 and up an instance id.
#pragma once
#include <cstdint>

inline constexpr int32_t TARGET_SELF = -1;
inline constexpr int32_t TARGET_OTHER = -2;
inline constexpr int32_t TARGET_ALL = -3;
inline constexpr int32_t TARGET_NOONE = -4;
inline constexpr int32_t TARGET_FIRST_ID = 100000;
