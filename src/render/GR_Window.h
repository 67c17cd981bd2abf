// The game window: its creation, the procedure that answers its messages (keys, characters and
// mouse to input, size to the display reset, focus), and its caption, cursor, colour, position,
// size and size limits. Input and the platform sit above this layer, so they install their
// handlers here at start-up. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct OS_WindowMessage;

// The records of the window.
struct GR_WindowState {
    int32_t clientWidth = 0, clientHeight = 0;  // the client size known to the device
    int32_t baseWidth = 0, baseHeight = 0;      // the game header's window size
    bool changed = false;  // moved or sized by the user or a script since the last device reset
    bool shown = false;
    bool focus = true;
    // A first size message that repeats the size the window was made at is the creation's own; SDL
    // sends none, so any other first one is the player's.
    bool skipNextSize = true;
    int32_t createdWidth = 0, createdHeight = 0;
    int32_t captureCount = 0;  // mouse buttons down, for the capture
    int32_t rightShiftScancode = -1;  // of the last right Shift pressed, to match its release
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;  // only values above 0 apply
    int32_t cursor = 0;           // the cursor constant last set
    uint32_t colour = 0xFF000000;  // 0xFF000000 | 0xBBGGRR
};
extern GR_WindowState g_GRWindow;

// What the window hands to input. Each handler may be left null.
struct GR_WindowInput {
    void (*keyDown)(uint32_t key, bool repeat) = nullptr;
    void (*keyUp)(uint32_t key) = nullptr;
    void (*character)(uint16_t unit) = nullptr;
    void (*mouseDown)(int32_t button, int32_t x, int32_t y) = nullptr;  // 1 left, 2 right, 3 middle
    void (*mouseUp)(int32_t button, int32_t x, int32_t y) = nullptr;
    // True when input took the turn.
    bool (*wheel)(bool up, uint32_t modifiers, int32_t x, int32_t y) = nullptr;
    void (*mouseMove)(int32_t x, int32_t y) = nullptr;
    void (*deviceChange)() = nullptr;
    // The frame's position of pointer device 0..9, in client pixels.
    void (*pointer)(int32_t device, int32_t& x, int32_t& y) = nullptr;
};
void GR_Window_InstallInput(const GR_WindowInput& input);
// Called when the window loses focus to another program (the platform's pause event).
void GR_Window_SetFocusLostHandler(void (*handler)());

// Creates the game window, hidden, its client size clamped to the desktop; logs "Failed to create
// mainwindow" when it cannot (the device creation that follows then fails).
bool GR_Window_Create(int32_t width, int32_t height);
bool GR_Window_Exists();
void GR_Window_Destroy();
// The window procedure: the runner's message pump hands it every message but quit.
void GR_Window_Proc(const OS_WindowMessage& message);
// Every record back to its start, the handlers kept.
void GR_Window_ResetState();

// The caption, UTF-8; null sets "".
void GR_Window_SetCaption(const char* text);
const char* GR_Window_Caption();
// The caption a game starts with: the header's display name, or the runner's own.
const char* GR_Window_DefaultCaption();

void GR_Window_SetPosition(int32_t x, int32_t y);
// Requests a client size, applied by the display reset (nothing unless both are above 0).
void GR_Window_SetSize(int32_t width, int32_t height);
void GR_Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t GR_Window_GetX();
int32_t GR_Window_GetY();
// The client size; 0 (and "GetClientRect failed") without a window.
int32_t GR_Window_GetWidth();
int32_t GR_Window_GetHeight();
int32_t GR_Window_GetBaseWidth();
int32_t GR_Window_GetBaseHeight();
// A change of full screen is applied by the device reset of the next frame.
void GR_Window_SetFullscreen(bool full);
bool GR_Window_GetFullscreen();
// Cursor constants 0 (cr_default) down to -22; others only record the kind.
void GR_Window_SetCursor(int32_t cursor);
int32_t GR_Window_GetCursor();
// Colours are 0xBBGGRR.
void GR_Window_SetColour(uint32_t colour);
uint32_t GR_Window_GetColour();
void GR_Window_SetMinWidth(int32_t width);
void GR_Window_SetMaxWidth(int32_t width);
void GR_Window_SetMinHeight(int32_t height);
void GR_Window_SetMaxHeight(int32_t height);
// Moves the system pointer to a client point, only while the window has focus.
void GR_Window_SetMousePos(int32_t x, int32_t y);
// Pointer device 0..9's frame position in client pixels, as input keeps it ((0, 0) without input).
void GR_Window_PointerPosition(int32_t device, int32_t& x, int32_t& y);
// Device 0's.
int32_t GR_Window_GetMouseX();
int32_t GR_Window_GetMouseY();
// Per display: its part of the rectangle (left, top, right, bottom; zeros when apart) and its own
// rectangle, 8 values each. The rectangle's edges may fall between pixels.
std::vector<double> GR_Window_GetVisibleRects(double x1, double y1, double x2, double y2);
// The same over the given monitors, in their order (the displays' own order above).
struct GR_MonitorRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
std::vector<double> GR_Window_VisibleRectsOn(const std::vector<GR_MonitorRect>& monitors, double x1, double y1,
                                             double x2, double y2);

// Whether the main window has focus.
bool GR_Window_IsActive();
extern bool GR_Window_MouseActive;
// The window's handle as scripts receive it; null while there is none.
void* GR_Window_Handle();

// A synchronous message box with the game's caption (the console without a display).
int32_t GR_ShowMessage(const char* text);
