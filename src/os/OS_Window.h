// The game window's side of the OS layer. For now its event pump only: SDL's events are read and a
// quit (the window closed, or SIGINT/SIGTERM, which SDL turns into a quit) becomes a quit request.
// Cannot yet: open a window or deliver key, mouse, size or focus messages; the window comes with
// the rendering work, which extends this pump.
#pragma once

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
