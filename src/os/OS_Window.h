// The game window's side of the OS layer: the one window the game draws into, and SDL's event
// pump, where a quit (the window closed, or SIGINT/SIGTERM, which SDL turns into a quit) becomes a
// quit request. Cannot yet: deliver key, mouse, size or focus messages, or set a caption, icon or
// cursor; the window work extends this file.
#pragma once
#include <cstdint>

struct SDL_Window;

enum class OS_WindowMessage {
    None,
    Quit,
};

// Starts SDL's event handling on first use; false when SDL cannot start (then only posted quits
// are delivered).
bool OS_Window_InitEvents();
// The next message, or None when the queue is empty. A posted quit comes first.
OS_WindowMessage OS_Window_NextMessage();
// Posts a quit request, delivered by the next pump.
void OS_Window_PostQuit();
bool OS_Window_QuitPending();
// Drops a pending quit request, posted or queued, so that a new pass starts without one.
void OS_Window_FlushQuit();
// Stops SDL's event handling.
void OS_Window_Shutdown();

// ---- the game window ----
inline constexpr uint32_t OS_WINDOW_RESIZABLE = 0x1;
inline constexpr uint32_t OS_WINDOW_BORDERLESS = 0x2;

// Creates the window hidden, with a client area of width x height (at least 1 x 1) centred on
// display 0, able to carry an OpenGL context. False when there is no video driver or SDL refuses;
// an existing window is kept and answers true.
bool OS_Window_Create(int32_t width, int32_t height, uint32_t flags);
void OS_Window_Destroy();
bool OS_Window_Exists();
// For the graphics back end; null without a window.
SDL_Window* OS_Window_Sdl();
void OS_Window_Show();
// The client area in window coordinates; false without a window.
bool OS_Window_GetClientSize(int32_t& width, int32_t& height);
void OS_Window_SetClientSize(int32_t width, int32_t height);
// Centres the window on the display it is on.
void OS_Window_Centre();
// Full screen on its display, or back to a window.
void OS_Window_SetFullscreen(bool fullscreen);
