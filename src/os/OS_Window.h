// The game window's side of the OS layer: the one window the game draws into, and SDL's event
// pump, which turns SDL's events into the messages the game window's procedure handles: keys with
// their virtual-key codes (OS_Keys.h), the characters they type (text input, plus the control
// characters SDL leaves out), mouse buttons, wheel and motion, size, focus, close, joysticks coming
// and going, and quit (the window closed, or SIGINT/SIGTERM, which SDL turns into a quit). Keys
// that the program presses itself go into the same queue and into a state of their own; they never
// reach another program. Cannot: tell whether focus went to another program or to one of ours (it
// is always taken as another program's), or report a user's resize before it ends.
#pragma once
#include <cstdint>

struct SDL_Window;

enum class OS_MessageKind : uint8_t {
    None,
    Quit,
    KeyDown,     // key: virtual-key code; repeat, rightHand, system, scancode
    KeyUp,       // key, rightHand, system, scancode
    Character,   // key: one UTF-16 unit
    MouseMove,   // x, y: client pixels, negative or beyond the size while the mouse is captured
    ButtonDown,  // button: 1 left, 2 right, 3 middle; x, y
    ButtonUp,    // button; x, y
    Wheel,       // delta: positive away from the user; modifiers; x, y
    Size,        // x, y: the new client size; sizeKind
    FocusGained,
    FocusLost,
    Close,         // the user asked the window to close
    DeviceChange,  // a joystick or game controller came or went
    KeyMenu,       // key: the key pressed with Alt that opens the system menu (13 for Alt+Enter)
};

inline constexpr int32_t OS_SIZE_RESTORED = 0;
inline constexpr int32_t OS_SIZE_MINIMIZED = 1;
inline constexpr int32_t OS_SIZE_MAXIMIZED = 2;

// Modifier bits of a wheel message.
inline constexpr uint32_t OS_WHEEL_SHIFT = 0x1, OS_WHEEL_ALT = 0x2, OS_WHEEL_CONTROL = 0x4, OS_WHEEL_LEFT = 0x8,
                          OS_WHEEL_RIGHT = 0x10, OS_WHEEL_MIDDLE = 0x20;

struct OS_WindowMessage {
    OS_MessageKind kind = OS_MessageKind::None;
    uint32_t key = 0;
    bool repeat = false;     // the key was already down (auto-repeat)
    bool rightHand = false;  // the right-hand Shift, Control or Alt
    bool system = false;     // Alt is held (or is the key)
    int32_t scancode = 0;
    int32_t button = 0;
    int32_t x = 0, y = 0;
    int32_t delta = 0;
    uint32_t modifiers = 0;
    int32_t sizeKind = OS_SIZE_RESTORED;
};

// Starts SDL's event handling on first use; false when SDL cannot start (then only posted quits
// are delivered).
bool OS_Window_InitEvents();
// The next message, its kind None when the queue is empty. A posted quit comes first.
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
// Shows the window and puts it in front of the others without keeping it there; nothing without a
// window.
void OS_Window_BringToFront();
// The client area in window coordinates; false without a window.
bool OS_Window_GetClientSize(int32_t& width, int32_t& height);
void OS_Window_SetClientSize(int32_t width, int32_t height);
// Centres the window on the display it is on.
void OS_Window_Centre();
// Full screen on its display, or back to a window.
void OS_Window_SetFullscreen(bool fullscreen);

// ---- what the game window shows ----
void OS_Window_SetCaption(const char* utf8);
// Client area's top-left on the desktop; false without a window.
bool OS_Window_GetPosition(int32_t& x, int32_t& y);
void OS_Window_SetPosition(int32_t x, int32_t y);
// The frame's size above and below the client area; false when the window system does not say.
bool OS_Window_GetFrameHeight(int32_t& height);
// Client size limits; a value of 0 or less is no limit.
void OS_Window_SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);

// The cursor shapes, in the order of the game window's cursor table.
enum class OS_Cursor : int32_t {
    Arrow, None, Cross, IBeam, SizeNESW, SizeNS, SizeNWSE, SizeWE, UpArrow, Wait, Hand, No, AppStarting, Help,
    SizeAll,
};
inline constexpr int32_t OS_CURSOR_COUNT = 15;
// The shape shown over the window; None hides the pointer.
void OS_Window_SetCursor(OS_Cursor cursor);

// Keeps the mouse reporting to the window while a button is down outside it.
void OS_Window_CaptureMouse(bool capture);
// Moves the pointer to a client point.
void OS_Window_WarpMouse(int32_t x, int32_t y);

// ---- the keyboard asked directly ----
// Whether the key (a virtual-key code) is down now, on the keyboard or pressed by the program.
bool OS_Window_KeyDownNow(uint32_t virtualKey);
bool OS_Window_NumLock();
// Queues a key-down (or key-up) of the virtual-key code as if typed, for the window only; its
// character is not typed.
void OS_Window_PressKey(uint32_t virtualKey, bool down);
// Turns Num Lock as the program sees it, with a press and release of the key queued.
void OS_Window_SetNumLock(bool on);
