// Displays (monitors) and their modes, through SDL2's video subsystem. Display 0 is the primary
// one. Bits per pixel are what the desktop stores per pixel: 24-bit desktops count as 32, since
// their pixels are 32-bit words with an unused byte. Cannot: report interlaced modes, or change
// the desktop's own mode; a mode change applies to the game window while it is full screen.
#pragma once
#include <cstdint>

struct OS_DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;  // 0 when unknown
};

// Starts SDL's video subsystem, which then stays for the whole process; false when no video
// driver works (then every query below answers "none").
bool OS_Display_Init();

int32_t OS_Display_Count();
const char* OS_Display_Name(int32_t display);
// The display's rectangle on the desktop; false when it cannot be read.
bool OS_Display_GetBounds(int32_t display, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
bool OS_Display_GetDesktopMode(int32_t display, OS_DisplayMode& mode);
int32_t OS_Display_ModeCount(int32_t display);
bool OS_Display_GetMode(int32_t display, int32_t index, OS_DisplayMode& mode);

// Finds the mode of display 0 with the given size, refresh rate and depth (a value of 0 or less
// keeps the desktop's); with `apply` it becomes the game window's full-screen mode, applied at
// once while the window is full screen. True when such a mode exists (and, with `apply` and a
// window, was taken).
bool OS_Display_SetMode(int32_t width, int32_t height, int32_t refreshRate, int32_t bitsPerPixel, bool apply);

// The mouse in desktop coordinates.
bool OS_Display_GetCursor(int32_t& x, int32_t& y);
void OS_Display_SetCursor(int32_t x, int32_t y);
