// The game window over the OS layer's SDL window. Size changes are never applied here: they set
// the requested size and a countdown, and the display reset applies them a few frames later, so a
// drag of the frame resets the device once, after it ends.
#include "render/GR_Window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Console.h"
#include "core/Options_Game.h"
#include "core/Options_Runner.h"
#include "core/Run_State.h"
#include "image/Image_Data.h"
#include "os/OS_Display.h"
#include "os/OS_Keys.h"
#include "os/OS_MessageBox.h"
#include "os/OS_Window.h"
#include "render/GR_Device.h"

// Owns the game window's state and stands between the OS window and the rest of the runner.
// GR_Window_Proc takes OS messages and turns them into state changes, a posted quit or calls to
// the installed hooks; a hook that is not installed is skipped. Setters either pass straight to
// the OS window or, for size and fullscreen, leave a request in the device record and start the
// shared reset countdown. The caption is kept here as well, since message boxes use it as their
// title.
GR_WindowState g_GRWindow;
bool GR_Window_MouseActive = true;

namespace {

constexpr uint32_t kHeaderShowCursor = 0x20;
constexpr uint32_t kHeaderSizeable = 0x40;
constexpr uint32_t kHeaderBorderless = 0x4000;
constexpr int32_t kSizeCountdown = 10;
constexpr int32_t kCursorNone = -1;

struct WindowHooks {
    GR_WindowInput input;
    void (*focusLost)() = nullptr;
};
// Not part of GR_WindowState, so GR_Window_ResetState leaves the hooks installed.
WindowHooks g_hooks;
std::string g_caption;

bool ShowCursorOption() { return (Options().bits & kOptionShowCursor) != 0; }

void KeyDown(uint32_t key, bool repeat) {
    if (g_hooks.input.keyDown) g_hooks.input.keyDown(key, repeat);
}
void KeyUp(uint32_t key) {
    if (g_hooks.input.keyUp) g_hooks.input.keyUp(key);
}

// Shift, Control and Alt go to input twice: the generic code, then the side's.
void OnKeyDown(const OS_WindowMessage& m) {
    switch (m.key) {
        case OS_VK_MENU:
        case OS_VK_CONTROL:
            KeyDown(m.key, m.repeat);
            KeyDown(m.key == OS_VK_MENU ? (m.rightHand ? OS_VK_RMENU : OS_VK_LMENU)
                                        : (m.rightHand ? OS_VK_RCONTROL : OS_VK_LCONTROL),
                    m.repeat);
            return;
        case OS_VK_SHIFT:
            KeyDown(OS_VK_SHIFT, m.repeat);
            // Remembered because the key-up side is decided by comparing scancodes, not by
            // rightHand.
            if (m.rightHand) g_GRWindow.rightShiftScancode = m.scancode;
            KeyDown(m.rightHand ? OS_VK_RSHIFT : OS_VK_LSHIFT, m.repeat);
            return;
        case OS_VK_F4:
            // F4 without Alt is an ordinary key and goes to input.
            if (!m.system) break;
            // Alt+F4 ends a game that was launched by another one; otherwise it closes the window.
            if (g_Options.returnPath.empty()) {
                // Returns without passing F4 to input; the other path sets the end-of-game room
                // and still reports the key.
                Runner_PostQuit();
                return;
            }
            New_Room = NEW_ROOM_END_GAME;
            break;
        default:
            break;
    }
    KeyDown(m.key, m.repeat);
}

void OnKeyUp(const OS_WindowMessage& m) {
    switch (m.key) {
        case OS_VK_MENU:
        case OS_VK_CONTROL:
            KeyUp(m.key);
            KeyUp(m.key == OS_VK_MENU ? (m.rightHand ? OS_VK_RMENU : OS_VK_LMENU)
                                      : (m.rightHand ? OS_VK_RCONTROL : OS_VK_LCONTROL));
            return;
        case OS_VK_SHIFT:
            KeyUp(OS_VK_SHIFT);
            // Matches the scancode stored by the last right Shift press; any other one counts as
            // the left key.
            KeyUp(m.scancode == g_GRWindow.rightShiftScancode ? OS_VK_RSHIFT : OS_VK_LSHIFT);
            return;
        default:
            KeyUp(m.key);
    }
}

void OnButton(const OS_WindowMessage& m, bool down) {
    if (down) {
        // Capture lasts from the first button pressed to the last released. With left down, right
        // down, left up, right up the count runs 1, 2, 1, 0, and the mouse is let go only at the
        // end.
        if (g_GRWindow.captureCount++ == 0) OS_Window_CaptureMouse(true);
        if (g_hooks.input.mouseDown) g_hooks.input.mouseDown(m.button, m.x, m.y);
        return;
    }
    if (--g_GRWindow.captureCount <= 0) {
        // A release without a press would take the count below zero, and the next press would then
        // not capture; it is held at 0.
        g_GRWindow.captureCount = 0;
        OS_Window_CaptureMouse(false);
    }
    if (g_hooks.input.mouseUp) g_hooks.input.mouseUp(m.button, m.x, m.y);
}

void OnSize(const OS_WindowMessage& m) {
    // A minimised or fullscreen window's size is not a size to keep, so neither starts a reset.
    if (g_GRDevice.fullscreen || m.sizeKind == OS_SIZE_MINIMIZED) return;
    // The exchange comes first in the test, so the flag is used up by this message whatever its
    // size. The message is dropped only if it repeats the size the window was created with.
    if (std::exchange(g_GRWindow.skipNextSize, false) && m.x == g_GRWindow.createdWidth &&
        m.y == g_GRWindow.createdHeight)
        return;
    g_GRWindow.changed = true;
    // One empty side makes both requests -1, so a half-empty size is never passed on.
    const bool empty = m.x == 0 || m.y == 0;
    g_GRDevice.requestedWidth = empty ? -1 : m.x;
    g_GRDevice.requestedHeight = empty ? -1 : m.y;
    GR_DeviceResetCountdown = kSizeCountdown;
}

void OnFocusLost() {
    // Cleared before the handler runs, so GR_Window_IsActive already answers false inside it.
    g_GRWindow.focus = false;
    if (g_hooks.focusLost) g_hooks.focusLost();
}

void OnKeyMenu(const OS_WindowMessage& m) {
    if (m.key == OS_VK_RETURN && (Options().bits & kOptionAltEnterToggles))
        GR_Window_SetFullscreen(!GR_Window_GetFullscreen());
}

// GR_Window_SetCursor lets through only 0 down to -22, which is why the default case sees no other
// values than those it names.
OS_Cursor CursorShape(int32_t kind) {
    switch (kind) {
        case 0:
        case -2: return OS_Cursor::Arrow;
        case -1:
        case -5: return OS_Cursor::None;
        case -3: return OS_Cursor::Cross;
        case -4: return OS_Cursor::IBeam;
        case -6: return OS_Cursor::SizeNESW;
        case -7: return OS_Cursor::SizeNS;
        case -8: return OS_Cursor::SizeNWSE;
        case -9: return OS_Cursor::SizeWE;
        case -10: return OS_Cursor::UpArrow;
        case -11: return OS_Cursor::Wait;
        case -12:
        case -21: return OS_Cursor::Hand;
        case -19: return OS_Cursor::AppStarting;
        case -20: return OS_Cursor::Help;
        case -22: return OS_Cursor::SizeAll;
        default: return OS_Cursor::No;  // -13 to -18
    }
}

void ApplySizeLimits() {
    const GR_WindowState& w = g_GRWindow;
    // The OS call takes the four limits together, so changing one sends the other three again as
    // they stand.
    OS_Window_SetSizeLimits(w.minWidth, w.minHeight, w.maxWidth, w.maxHeight);
}

// The window is made at the size asked; once it exists its frame can be measured and the client
// height kept so that the whole window fits the desktop.
void ClampToDesktop(int32_t& width, int32_t& height) {
    int32_t x, y, desktopWidth, desktopHeight;
    // Without desktop bounds the size asked for is kept.
    if (!OS_Display_GetBounds(0, x, y, desktopWidth, desktopHeight)) return;
    int32_t frame = 0;
    if (!(Runner_Image().header.infoFlags & kHeaderBorderless)) OS_Window_GetFrameHeight(frame);
    width = std::min(width, desktopWidth);
    // Only the height allows for the frame: on a desktop 1080 high with a frame of 31 the client
    // area gets at most 1049.
    height = std::min(height, desktopHeight - frame);
}

}  // namespace

void GR_Window_InstallInput(const GR_WindowInput& input) { g_hooks.input = input; }
void GR_Window_SetFocusLostHandler(void (*handler)()) { g_hooks.focusLost = handler; }

bool GR_Window_Create(int32_t width, int32_t height) {
    const uint32_t info = Runner_Image().header.infoFlags;
    // The base size is the one asked for, recorded before the desktop can cut it down.
    g_GRWindow.baseWidth = width;
    g_GRWindow.baseHeight = height;
    dbg_printf("AdjustWindowRectEx\n");
    dbg_printf("RegisterClassEx\n");
    dbg_printf("CreateWindowEx\n");
    uint32_t style = 0;
    // Borderless wins when both bits are set; with neither, the style stays 0.
    if (info & kHeaderBorderless) style |= OS_WINDOW_BORDERLESS;
    else if (info & kHeaderSizeable) style |= OS_WINDOW_RESIZABLE;
    // The display layer has to start first; if it fails, the window is not attempted.
    if (!OS_Display_Init() || !OS_Window_Create(width, height, style)) {
        out_printf("Failed to create mainwindow\n");
        return false;
    }
    // Kept so that the window is resized and centred only when the clamp changed something.
    const int32_t askedWidth = width, askedHeight = height;
    ClampToDesktop(width, height);
    if (width != askedWidth || height != askedHeight) {
        OS_Window_SetClientSize(width, height);
        OS_Window_Centre();
    }
    // The created size is the clamped one, which OnSize compares with the message it may skip.
    g_GRWindow.clientWidth = g_GRWindow.createdWidth = width;
    g_GRWindow.clientHeight = g_GRWindow.createdHeight = height;
    GR_Window_SetCaption(GR_Window_DefaultCaption());
    // Needs both the game's header bit and the runner option. Otherwise the stored cursor is -1,
    // and GR_Window_GetCursor reports that.
    const bool cursorShown = (info & kHeaderShowCursor) && ShowCursorOption();
    GR_Window_SetCursor(cursorShown ? 0 : kCursorNone);
    return true;
}

bool GR_Window_Exists() { return OS_Window_Exists(); }
void GR_Window_Destroy() { OS_Window_Destroy(); }

void GR_Window_Proc(const OS_WindowMessage& message) {
    const GR_WindowInput& input = g_hooks.input;
    switch (message.kind) {
        case OS_MessageKind::KeyDown: OnKeyDown(message); break;
        case OS_MessageKind::KeyUp: OnKeyUp(message); break;
        case OS_MessageKind::Character:
            // Characters go on as single 16-bit units.
            if (input.character) input.character(uint16_t(message.key));
            break;
        case OS_MessageKind::MouseMove:
            if (input.mouseMove) input.mouseMove(message.x, message.y);
            break;
        case OS_MessageKind::ButtonDown: OnButton(message, true); break;
        case OS_MessageKind::ButtonUp: OnButton(message, false); break;
        case OS_MessageKind::Wheel:
            // Only the direction is passed on, not how far the wheel turned.
            if (input.wheel) input.wheel(message.delta > 0, message.modifiers, message.x, message.y);
            break;
        case OS_MessageKind::Size: OnSize(message); break;
        case OS_MessageKind::FocusGained: g_GRWindow.focus = true; break;
        case OS_MessageKind::FocusLost: OnFocusLost(); break;
        // The window itself stays until shut-down: the device draws into it to the end.
        case OS_MessageKind::Close: Runner_PostQuit(); break;
        case OS_MessageKind::DeviceChange:
            if (input.deviceChange) input.deviceChange();
            break;
        case OS_MessageKind::KeyMenu: OnKeyMenu(message); break;
        default: break;
    }
}

// Resets the records only; the OS window, its caption and its cursor are not touched.
void GR_Window_ResetState() {
    g_GRWindow = GR_WindowState{};
    GR_Window_MouseActive = true;
    g_caption.clear();
}

void GR_Window_SetCaption(const char* text) {
    // A null text becomes an empty caption. The pointer from GR_Window_Caption points into this
    // string, so it holds only until the caption next changes.
    g_caption = text ? text : "";
    OS_Window_SetCaption(g_caption.c_str());
}
const char* GR_Window_Caption() { return g_caption.c_str(); }

const char* GR_Window_DefaultCaption() {
    const std::string& name = Runner_Image().header.displayName;
    // The name's pointer belongs to the image header, so it is good only while that string stays
    // unchanged.
    return name.empty() ? "Made with Vintor: Atelia" : name.c_str();
}

void GR_Window_SetPosition(int32_t x, int32_t y) { OS_Window_SetPosition(x, y); }

void GR_Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    // Stored ahead of the early return: in fullscreen, or when the size already fits, the request
    // is kept but no countdown starts.
    g_GRDevice.requestedWidth = width;
    g_GRDevice.requestedHeight = height;
    int32_t w = 0, h = 0;
    const bool same = OS_Window_GetClientSize(w, h) && w == width && h == height;
    if (same || g_GRDevice.fullscreen) return;
    // Starts or restarts the wait, but leaves a reset that is one step away, or a wait longer than
    // 10, alone: 0 and 4 become 10, while 1 and 20 stay.
    if (GR_DeviceResetCountdown <= kSizeCountdown && GR_DeviceResetCountdown != 1)
        GR_DeviceResetCountdown = kSizeCountdown;
}

void GR_Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_Window_SetPosition(x, y);
    GR_Window_SetSize(width, height);
    // Marked even when the size was refused or already in use, since the position was set too.
    g_GRWindow.changed = true;
}

int32_t GR_Window_GetX() {
    int32_t x = 0, y = 0;
    OS_Window_GetPosition(x, y);
    return x;
}

int32_t GR_Window_GetY() {
    int32_t x = 0, y = 0;
    OS_Window_GetPosition(x, y);
    return y;
}

namespace {
// Writes both outputs on failure as well, so the callers may pass unset variables and then answer
// 0.
bool ClientSize(int32_t& width, int32_t& height) {
    if (OS_Window_GetClientSize(width, height)) return true;
    out_printf("GetClientRect failed\n");
    width = height = 0;
    return false;
}
}  // namespace

int32_t GR_Window_GetWidth() {
    int32_t width, height;
    ClientSize(width, height);
    return width;
}

int32_t GR_Window_GetHeight() {
    int32_t width, height;
    ClientSize(width, height);
    return height;
}

int32_t GR_Window_GetBaseWidth() { return g_GRWindow.baseWidth; }
int32_t GR_Window_GetBaseHeight() { return g_GRWindow.baseHeight; }

void GR_Window_SetFullscreen(bool full) {
    if (full == g_GRDevice.fullscreen) return;
    if (full) {
        // Taken on the way in, while the device record still holds the windowed size.
        g_GRDevice.restoreWidth = g_GRDevice.width;
        g_GRDevice.restoreHeight = g_GRDevice.height;
    }
    g_GRDevice.fullscreen = full;
    // The shortest countdown, against 10 for a size change; GR_Window_SetSize does not push it
    // back.
    GR_DeviceResetCountdown = 1;
}

bool GR_Window_GetFullscreen() { return g_GRDevice.fullscreen; }

void GR_Window_SetCursor(int32_t cursor) {
    // Stored before the range check, so an unknown number is reported by the getter while the
    // shape on screen stays as it was.
    g_GRWindow.cursor = cursor;
    if (cursor < -22 || cursor > 0) return;
    // With the option off the pointer stays hidden, though the getter still reports the kind asked
    // for.
    OS_Window_SetCursor(ShowCursorOption() ? CursorShape(cursor) : OS_Cursor::None);
}

int32_t GR_Window_GetCursor() { return g_GRWindow.cursor; }

// Alpha is forced to full in the stored value and masked off again by the getter: 0x0000FF is kept
// as 0xFF0000FF and read back as 0x0000FF.
void GR_Window_SetColour(uint32_t colour) { g_GRWindow.colour = 0xFF000000u | colour; }
uint32_t GR_Window_GetColour() { return g_GRWindow.colour & 0xFFFFFFu; }

namespace {
// The field is picked at compile time by a member pointer, so the four setters share one body and
// none can forget to send the limits on.
template <int32_t GR_WindowState::*Limit>
void SetLimit(int32_t value) {
    g_GRWindow.*Limit = value;
    ApplySizeLimits();
}
}  // namespace

void GR_Window_SetMinWidth(int32_t width) { SetLimit<&GR_WindowState::minWidth>(width); }
void GR_Window_SetMaxWidth(int32_t width) { SetLimit<&GR_WindowState::maxWidth>(width); }
void GR_Window_SetMinHeight(int32_t height) { SetLimit<&GR_WindowState::minHeight>(height); }
void GR_Window_SetMaxHeight(int32_t height) { SetLimit<&GR_WindowState::maxHeight>(height); }

void GR_Window_SetMousePos(int32_t x, int32_t y) {
    // Without focus the request is dropped, so a game in the background does not move the user's
    // pointer.
    if (g_GRWindow.focus) OS_Window_WarpMouse(x, y);
}

void GR_Window_PointerPosition(int32_t device, int32_t& x, int32_t& y) {
    // Zeroed first, so that without a pointer hook the answer is (0, 0) and callers may pass unset
    // variables.
    x = y = 0;
    if (g_hooks.input.pointer) g_hooks.input.pointer(device, x, y);
}

int32_t GR_Window_GetMouseX() {
    int32_t x, y;
    GR_Window_PointerPosition(0, x, y);
    return x;
}

int32_t GR_Window_GetMouseY() {
    int32_t x, y;
    GR_Window_PointerPosition(0, x, y);
    return y;
}

std::vector<double> GR_Window_VisibleRectsOn(const std::vector<GR_MonitorRect>& monitors, double x1, double y1,
                                             double x2, double y2) {
    std::vector<double> rects;
    // Each monitor adds eight numbers, the overlap and then its own bounds. With monitors at 0 to
    // 1920 and 1920 to 3840, both 1080 high, the rectangle (1800, 100, 2000, 200) gives (1800,
    // 100, 1920, 200) for the first and (1920, 100, 2000, 200) for the second.
    for (const GR_MonitorRect& m : monitors) {
        const double left = m.left, top = m.top, right = m.right, bottom = m.bottom;
        // The comparisons are strict, so a rectangle that only touches a monitor's edge gets four
        // zeros. The zeros keep the step of eight, and readers can index by monitor.
        if (x2 > left && x1 < right && y2 > top && y1 < bottom)
            rects.insert(rects.end(),
                         {std::max(x1, left), std::max(y1, top), std::min(x2, right), std::min(y2, bottom)});
        else
            rects.insert(rects.end(), {0.0, 0.0, 0.0, 0.0});
        rects.insert(rects.end(), {double(m.left), double(m.top), double(m.right), double(m.bottom)});
    }
    return rects;
}

std::vector<double> GR_Window_GetVisibleRects(double x1, double y1, double x2, double y2) {
    std::vector<GR_MonitorRect> monitors;
    for (int32_t display = 0; display < OS_Display_Count(); ++display) {
        int32_t left = 0, top = 0, width = 0, height = 0;
        OS_Display_GetBounds(display, left, top, width, height);
        // The display gives a position and a size; the overlap test needs edges, so right is left
        // + width.
        monitors.push_back({left, top, left + width, top + height});
    }
    return GR_Window_VisibleRectsOn(monitors, x1, y1, x2, y2);
}

bool GR_Window_IsActive() { return g_GRWindow.focus; }
void* GR_Window_Handle() { return OS_Window_Sdl(); }

int32_t GR_ShowMessage(const char* text) {
    // Fullscreen is left before the box opens, because the box holds up this call until it is
    // answered.
    GR_Display_ExitFullscreen();
    OS_ShowMessageBox(g_caption.c_str(), text);
    return 0;
}
