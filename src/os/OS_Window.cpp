// The SDL2 game window (the event pump is OS_WindowEvents.cpp). The window needs the video
// subsystem (OS_Display), which the offscreen driver provides without a display.
#include "os/OS_Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "os/OS_Display.h"

namespace {
// The one window, null before OS_Window_Create and after OS_Window_Destroy. The functions below
// check it, so calls without a window do nothing or return false.
SDL_Window* g_window = nullptr;
// Indexed by the OS_Cursor value and filled on first use by OS_Window_SetCursor. The entry for
// None stays null, as hiding the pointer needs no shape.
std::array<SDL_Cursor*, OS_CURSOR_COUNT> g_cursors = {};

// The window's icon, drawn here so that it needs no file: a light key cap on a dark square.
void SetIcon(SDL_Window* window) {
    constexpr int32_t kSize = 32;
    std::array<Uint32, kSize * kSize> pixels;
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            // The cap covers 20 x 20 pixels; stem and bar overlap into a T on it. Pixel (12, 10)
            // lies in the bar and is dark, (12, 15) is plain cap and light, (2, 2) is background.
            const bool cap = x >= 6 && x < 26 && y >= 5 && y < 25;
            const bool stem = x >= 14 && x < 18 && y >= 10 && y < 21;
            const bool bar = x >= 10 && x < 22 && y >= 9 && y < 12;
            Uint32 colour = 0xFF20283Cu;
            if (cap) colour = (stem || bar) ? 0xFF20283Cu : 0xFFE8E4D8u;
            pixels[size_t(y * kSize + x)] = colour;
        }
    }
    // The surface uses `pixels` directly instead of copying it, so it must be freed before the
    // array goes out of scope. The row length is 32 * 4 = 128 bytes.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSize, kSize, 32, kSize * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon for the window, so the surface can go at once.
    SDL_FreeSurface(icon);
}

SDL_SystemCursor SystemCursor(OS_Cursor cursor) {
    switch (cursor) {
        case OS_Cursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case OS_Cursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case OS_Cursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case OS_Cursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
        case OS_Cursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case OS_Cursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case OS_Cursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
        case OS_Cursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
        case OS_Cursor::No: return SDL_SYSTEM_CURSOR_NO;
        case OS_Cursor::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
        case OS_Cursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
        default: return SDL_SYSTEM_CURSOR_ARROW;  // SDL has no up arrow or help shape
    }
}

void FreeCursors() {
    // The loop takes references so that each entry is really set to null; a later
    // OS_Window_SetCursor then creates the shape anew instead of using a freed one.
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
}
}  // namespace

bool OS_Window_Create(int32_t width, int32_t height, uint32_t flags) {
    // The new size and flags are ignored when a window already exists.
    if (g_window) return true;
    if (!OS_Display_Init()) return false;
    // Hidden at first, so that icon, size and caption can be set before OS_Window_Show makes it
    // visible.
    Uint32 sdlFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (flags & OS_WINDOW_RESIZABLE) sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (flags & OS_WINDOW_BORDERLESS) sdlFlags |= SDL_WINDOW_BORDERLESS;
    g_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
                                std::max(height, 1), sdlFlags);
    if (g_window) SetIcon(g_window);
    return g_window != nullptr;
}

void OS_Window_Destroy() {
    FreeCursors();
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

bool OS_Window_Exists() { return g_window != nullptr; }
SDL_Window* OS_Window_Sdl() { return g_window; }

void OS_Window_Show() {
    if (g_window) SDL_ShowWindow(g_window);
}

void OS_Window_BringToFront() {
    if (!g_window) return;
    // A hidden window cannot be raised, so showing comes first.
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
    // A moment on top lifts it where a window manager declines to raise it on request.
    SDL_SetWindowAlwaysOnTop(g_window, SDL_TRUE);
    // Taken back at once, or the window would stay above all others.
    SDL_SetWindowAlwaysOnTop(g_window, SDL_FALSE);
}

bool OS_Window_GetClientSize(int32_t& width, int32_t& height) {
    if (!g_window) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    width = w;
    height = h;
    return true;
}

void OS_Window_SetClientSize(int32_t width, int32_t height) {
    if (g_window) SDL_SetWindowSize(g_window, std::max(width, 1), std::max(height, 1));
}

void OS_Window_Centre() {
    if (!g_window) return;
    // SDL gives a negative index when it cannot tell the display; the first display is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(g_window), 0);
    SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void OS_Window_SetFullscreen(bool fullscreen) {
    // The desktop variant covers the screen at its current resolution instead of switching the
    // video mode; 0 returns to a window.
    if (g_window) SDL_SetWindowFullscreen(g_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void OS_Window_SetCaption(const char* utf8) {
    if (g_window) SDL_SetWindowTitle(g_window, utf8 ? utf8 : "");
}

bool OS_Window_GetPosition(int32_t& x, int32_t& y) {
    if (!g_window) return false;
    SDL_GetWindowPosition(g_window, &x, &y);
    return true;
}

void OS_Window_SetPosition(int32_t x, int32_t y) {
    if (g_window) SDL_SetWindowPosition(g_window, x, y);
}

bool OS_Window_GetFrameHeight(int32_t& height) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!g_window || SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right) != 0) return false;
    // Title bar and lower border together: 30 above and 5 below give 35. The sides are not
    // counted, and `height` is untouched on failure.
    height = top + bottom;
    return true;
}

// SDL wants both dimensions of a limit above 0: an open side is 1 at least and 16384 at most.
void OS_Window_SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    if (!g_window) return;
    constexpr int32_t kLargest = 16384;
    // Limits of 640, 480, 0, 0 give a minimum of 640 x 480 and a maximum of 16384 x 16384.
    SDL_SetWindowMinimumSize(g_window, std::max(minWidth, 1), std::max(minHeight, 1));
    SDL_SetWindowMaximumSize(g_window, maxWidth > 0 ? maxWidth : kLargest, maxHeight > 0 ? maxHeight : kLargest);
}

void OS_Window_SetCursor(OS_Cursor cursor) {
    // Cursors need the video subsystem but no window, so this works before OS_Window_Create.
    if (!OS_Display_Init()) return;
    if (cursor == OS_Cursor::None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A reference into the table, so a shape created below is kept for the next call. If creation
    // fails the entry stays null, the previous shape remains and the next call tries again.
    SDL_Cursor*& shape = g_cursors[size_t(cursor)];
    if (!shape) shape = SDL_CreateSystemCursor(SystemCursor(cursor));
    if (shape) SDL_SetCursor(shape);
    // Needed even when the shape is unchanged, since an earlier None may have hidden the pointer.
    SDL_ShowCursor(SDL_ENABLE);
}

void OS_Window_CaptureMouse(bool capture) {
    if (g_window) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void OS_Window_WarpMouse(int32_t x, int32_t y) {
    if (g_window) SDL_WarpMouseInWindow(g_window, x, y);
}
