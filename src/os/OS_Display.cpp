// SDL2 displays and modes.
#include "os/OS_Display.h"

#include <SDL.h>

#include "os/OS_Window.h"

namespace {
bool g_videoStarted = false;

OS_DisplayMode FromSdl(const SDL_DisplayMode& sdl) {
    OS_DisplayMode mode;
    mode.width = sdl.w;
    mode.height = sdl.h;
    const int32_t bits = int32_t(SDL_BITSPERPIXEL(sdl.format));
    mode.bitsPerPixel = bits == 24 ? 32 : bits;
    mode.refreshRate = sdl.refresh_rate;
    return mode;
}

bool ValidDisplay(int32_t display) { return g_videoStarted && display >= 0 && display < SDL_GetNumVideoDisplays(); }
}  // namespace

// Video, once started, stays until the process ends, and with it the GL driver (which SDL would
// unload with the last window): the driver keeps allocations in its own globals, which read as
// leaks once it is unmapped, and a relaunched game needs it again anyway.
bool OS_Display_Init() {
    if (g_videoStarted) return true;
    g_videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (g_videoStarted) SDL_GL_LoadLibrary(nullptr);
    return g_videoStarted;
}

int32_t OS_Display_Count() {
    if (!g_videoStarted) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

const char* OS_Display_Name(int32_t display) {
    const char* name = ValidDisplay(display) ? SDL_GetDisplayName(display) : nullptr;
    return name ? name : "";
}

bool OS_Display_GetBounds(int32_t display, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    SDL_Rect rect;
    if (!ValidDisplay(display) || SDL_GetDisplayBounds(display, &rect) != 0) return false;
    x = rect.x;
    y = rect.y;
    width = rect.w;
    height = rect.h;
    return true;
}

bool OS_Display_GetDesktopMode(int32_t display, OS_DisplayMode& mode) {
    SDL_DisplayMode sdl;
    if (!ValidDisplay(display) || SDL_GetDesktopDisplayMode(display, &sdl) != 0) return false;
    mode = FromSdl(sdl);
    return true;
}

int32_t OS_Display_ModeCount(int32_t display) {
    if (!ValidDisplay(display)) return 0;
    const int count = SDL_GetNumDisplayModes(display);
    return count > 0 ? count : 0;
}

bool OS_Display_GetMode(int32_t display, int32_t index, OS_DisplayMode& mode) {
    SDL_DisplayMode sdl;
    if (!ValidDisplay(display) || SDL_GetDisplayMode(display, index, &sdl) != 0) return false;
    mode = FromSdl(sdl);
    return true;
}

namespace {
bool SameMode(const OS_DisplayMode& a, const OS_DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

// The listed mode equal to `want`; the desktop's own mode counts as listed, since some drivers
// leave it out of their list.
bool FindMode(const OS_DisplayMode& want, SDL_DisplayMode& found) {
    for (int32_t i = 0; i < OS_Display_ModeCount(0); ++i)
        if (SDL_GetDisplayMode(0, i, &found) == 0 && SameMode(FromSdl(found), want)) return true;
    return SDL_GetDesktopDisplayMode(0, &found) == 0 && SameMode(FromSdl(found), want);
}
}  // namespace

bool OS_Display_SetMode(int32_t width, int32_t height, int32_t refreshRate, int32_t bitsPerPixel, bool apply) {
    OS_DisplayMode want;
    if (!OS_Display_GetDesktopMode(0, want)) return false;
    if (width > 0) want.width = width;
    if (height > 0) want.height = height;
    if (refreshRate > 0) want.refreshRate = refreshRate;
    if (bitsPerPixel > 0) want.bitsPerPixel = bitsPerPixel;
    SDL_DisplayMode sdl;
    if (!FindMode(want, sdl)) return false;
    // The window keeps the mode for whenever it is full screen; without a window there is nothing
    // to give it to.
    SDL_Window* window = apply ? OS_Window_Sdl() : nullptr;
    return !window || SDL_SetWindowDisplayMode(window, &sdl) == 0;
}

bool OS_Display_GetCursor(int32_t& x, int32_t& y) {
    if (!g_videoStarted) return false;
    int sx = 0, sy = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    x = sx;
    y = sy;
    return true;
}

void OS_Display_SetCursor(int32_t x, int32_t y) {
    if (g_videoStarted) SDL_WarpMouseGlobal(x, y);
}
