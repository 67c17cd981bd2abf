// SDL2 window and event pump. SDL's event subsystem needs no window and no video driver; starting
// it also makes SIGINT and SIGTERM arrive as SDL_QUIT, which is how a headless runner is asked to
// stop. The window needs the video subsystem (OS_Display), which the offscreen driver provides
// without a display.
#include "os/OS_Window.h"

#include <SDL.h>

#include <algorithm>

#include "os/OS_Display.h"
#include "os/OS_Files.h"

namespace {
bool g_quitPosted = false;
bool g_started = false;
SDL_Window* g_window = nullptr;
}  // namespace

bool OS_Window_InitEvents() {
    if (g_started) return true;
    // SDL takes SIGINT and SIGTERM only while nobody handles them.
    OS_Files_ReleaseSignals();
    g_started = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    return g_started;
}

OS_WindowMessage OS_Window_NextMessage() {
    if (g_quitPosted) {
        g_quitPosted = false;
        return OS_WindowMessage::Quit;
    }
    if (!g_started) return OS_WindowMessage::None;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return OS_WindowMessage::Quit;
    }
    return OS_WindowMessage::None;
}

void OS_Window_PostQuit() { g_quitPosted = true; }

bool OS_Window_QuitPending() {
    if (g_quitPosted) return true;
    if (!g_started) return false;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

void OS_Window_FlushQuit() {
    g_quitPosted = false;
    if (!g_started) return;
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_QUIT);
}

void OS_Window_Shutdown() {
    OS_Window_Destroy();
    if (g_started) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_started = false;
    g_quitPosted = false;
}

bool OS_Window_Create(int32_t width, int32_t height, uint32_t flags) {
    if (g_window) return true;
    if (!OS_Display_Init()) return false;
    Uint32 sdlFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (flags & OS_WINDOW_RESIZABLE) sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (flags & OS_WINDOW_BORDERLESS) sdlFlags |= SDL_WINDOW_BORDERLESS;
    g_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
                                std::max(height, 1), sdlFlags);
    return g_window != nullptr;
}

void OS_Window_Destroy() {
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

bool OS_Window_Exists() { return g_window != nullptr; }
SDL_Window* OS_Window_Sdl() { return g_window; }

void OS_Window_Show() {
    if (g_window) SDL_ShowWindow(g_window);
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
    const int display = std::max(SDL_GetWindowDisplayIndex(g_window), 0);
    SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void OS_Window_SetFullscreen(bool fullscreen) {
    if (g_window) SDL_SetWindowFullscreen(g_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}
