// SDL2's event pump as window messages. SDL's event subsystem needs no window and no video
// driver; starting it also makes SIGINT and SIGTERM arrive as SDL_QUIT, which is how a headless
// runner is asked to stop. One SDL event may make several messages (a key-down and the character
// it types), so translated messages wait in a queue of our own, where the program's own key
// presses go too.
#include <SDL.h>

#include <bitset>
#include <deque>

#include "os/OS_Files.h"
#include "os/OS_Keys.h"
#include "os/OS_Window.h"

namespace {

// Turns SDL events into OS_WindowMessage values and hands them out one at a time.
// OS_Window_NextMessage polls SDL only while the pending queue is empty, and Translate passes each
// event to a helper that queues zero or more messages. A posted quit skips the queue and comes out
// first. All the state is in g_events, and SDL is polled only once OS_Window_InitEvents has
// succeeded; before that, only posted quits and the program's own key presses can arrive.
// OS_Window_Shutdown puts everything back to the starting state.
struct EventState {
    bool quitPosted = false;
    bool started = false;
    std::deque<OS_WindowMessage> pending;
    std::bitset<256> pressedByProgram;
};
EventState g_events;

OS_WindowMessage Message(OS_MessageKind kind) {
    OS_WindowMessage message;
    message.kind = kind;
    return message;
}

void Queue(const OS_WindowMessage& message) { g_events.pending.push_back(message); }

void QueueCharacter(uint16_t unit) {
    OS_WindowMessage message = Message(OS_MessageKind::Character);
    message.key = unit;
    Queue(message);
}

// One press can queue up to three messages, in this order: Alt+Return gives KeyDown, then KeyMenu,
// then a Character if the control mapping yields one. A release queues KeyUp alone.
void TranslateKey(const SDL_KeyboardEvent& event) {
    const bool down = event.type == SDL_KEYDOWN;
    const uint16_t mods = event.keysym.mod;
    OS_WindowMessage message = Message(down ? OS_MessageKind::KeyDown : OS_MessageKind::KeyUp);
    message.key = OS_Keys_ToVirtualKey(event.keysym.scancode, event.keysym.sym, (mods & KMOD_NUM) != 0);
    // Zero means the key has no virtual key, so the whole event is dropped, with no character
    // either.
    if (message.key == 0) return;
    message.repeat = down && event.repeat != 0;
    message.rightHand = OS_Keys_IsRightHand(event.keysym.scancode);
    // The key is tested as well as the modifier, so Alt's own release still counts as a system key
    // when KMOD_ALT is already clear.
    message.system = (mods & KMOD_ALT) != 0 || message.key == OS_VK_MENU;
    message.scancode = event.keysym.scancode;
    Queue(message);
    if (!down) return;
    if (message.system && message.key == OS_VK_RETURN) {
        OS_WindowMessage menu = Message(OS_MessageKind::KeyMenu);
        menu.key = OS_VK_RETURN;
        Queue(menu);
    }
    // Ordinary typed text arrives separately as SDL_TEXTINPUT. Only what the control mapping
    // returns for this key is queued here, and 0 means nothing.
    const uint16_t character = OS_Keys_ControlCharacter(message.key, (mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0);
    if (character != 0) QueueCharacter(character);
}

void TranslateText(const char* text) {
    // SDL's text is UTF-8 and holds at most SDL_TEXTINPUTEVENT_TEXT_SIZE bytes with its
    // terminator, so two units per byte leave ample room.
    uint16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE * 2];
    const size_t count = OS_Keys_TextToUnits(text, units, sizeof units / sizeof units[0]);
    for (size_t i = 0; i < count; ++i) QueueCharacter(units[i]);
}

// SDL numbers the buttons left, middle, right; the window's messages left, right, middle.
int32_t RunnerButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

void TranslateButton(const SDL_MouseButtonEvent& event) {
    OS_WindowMessage message = Message(event.type == SDL_MOUSEBUTTONDOWN ? OS_MessageKind::ButtonDown : OS_MessageKind::ButtonUp);
    message.button = RunnerButton(event.button);
    // Buttons other than left, right and middle map to 0 and make no message.
    if (message.button == 0) return;
    message.x = event.x;
    message.y = event.y;
    Queue(message);
}

// SDL's wheel event carries no keys or buttons, so they are read as they stand when the event is
// translated, which may be later than the scroll itself.
uint32_t WheelModifiers() {
    const SDL_Keymod keys = SDL_GetModState();
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    uint32_t modifiers = 0;
    if (keys & KMOD_SHIFT) modifiers |= OS_WHEEL_SHIFT;
    if (keys & KMOD_ALT) modifiers |= OS_WHEEL_ALT;
    if (keys & KMOD_CTRL) modifiers |= OS_WHEEL_CONTROL;
    if (buttons & SDL_BUTTON_LMASK) modifiers |= OS_WHEEL_LEFT;
    if (buttons & SDL_BUTTON_RMASK) modifiers |= OS_WHEEL_RIGHT;
    if (buttons & SDL_BUTTON_MMASK) modifiers |= OS_WHEEL_MIDDLE;
    return modifiers;
}

void TranslateWheel(const SDL_MouseWheelEvent& event) {
    // A flipped wheel reports the opposite sign, so y = -1 becomes a delta of 1. A purely
    // horizontal scroll has y = 0 and is dropped below.
    const int32_t delta = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (delta == 0) return;
    OS_WindowMessage message = Message(OS_MessageKind::Wheel);
    message.delta = delta;
    message.modifiers = WheelModifiers();
    SDL_GetMouseState(&message.x, &message.y);
    Queue(message);
}

void QueueSize(int32_t width, int32_t height, int32_t sizeKind) {
    OS_WindowMessage message = Message(OS_MessageKind::Size);
    message.x = width;
    message.y = height;
    message.sizeKind = sizeKind;
    Queue(message);
}

// SDL's maximized and restored events carry no size, so it is asked of the window. If that fails,
// no message is queued.
void QueueCurrentSize(int32_t sizeKind) {
    int32_t width = 0, height = 0;
    if (OS_Window_GetClientSize(width, height)) QueueSize(width, height, sizeKind);
}

int32_t CurrentSizeKind() {
    SDL_Window* window = OS_Window_Sdl();
    // With no window the answer is OS_SIZE_RESTORED; the null test must come before the flags are
    // read.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) ? OS_SIZE_MAXIMIZED : OS_SIZE_RESTORED;
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_RESIZED: QueueSize(event.data1, event.data2, CurrentSizeKind()); break;
        // A minimized window is reported as 0 by 0, so readers of Size messages must accept an
        // empty area.
        case SDL_WINDOWEVENT_MINIMIZED: QueueSize(0, 0, OS_SIZE_MINIMIZED); break;
        case SDL_WINDOWEVENT_MAXIMIZED: QueueCurrentSize(OS_SIZE_MAXIMIZED); break;
        case SDL_WINDOWEVENT_RESTORED: QueueCurrentSize(OS_SIZE_RESTORED); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(Message(OS_MessageKind::FocusGained)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Queue(Message(OS_MessageKind::FocusLost)); break;
        case SDL_WINDOWEVENT_CLOSE: Queue(Message(OS_MessageKind::Close)); break;
        default: break;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: Queue(Message(OS_MessageKind::Quit)); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(event.key); break;
        case SDL_TEXTINPUT: TranslateText(event.text.text); break;
        case SDL_MOUSEMOTION: {
            OS_WindowMessage message = Message(OS_MessageKind::MouseMove);
            message.x = event.motion.x;
            message.y = event.motion.y;
            Queue(message);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(event.button); break;
        case SDL_MOUSEWHEEL: TranslateWheel(event.wheel); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: Queue(Message(OS_MessageKind::DeviceChange)); break;
        default: break;
    }
}

bool IsQuit(const OS_WindowMessage& message) { return message.kind == OS_MessageKind::Quit; }

}  // namespace

bool OS_Window_InitEvents() {
    if (g_events.started) return true;
    // SDL takes SIGINT and SIGTERM only while nobody handles them.
    OS_Files_ReleaseSignals();
    // A failure leaves started false, so a later call tries again; after a success, further calls
    // return at once and SDL's subsystem count rises only once.
    g_events.started = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    return g_events.started;
}

OS_WindowMessage OS_Window_NextMessage() {
    // The flag is cleared as it is delivered, so several posts before the next call give a single
    // Quit.
    if (g_events.quitPosted) {
        g_events.quitPosted = false;
        return Message(OS_MessageKind::Quit);
    }
    // Polling carries on past events that translate to nothing and stops at the first that queues
    // something. None therefore means that SDL, if started, had nothing left to give either.
    SDL_Event event;
    while (g_events.pending.empty() && g_events.started && SDL_PollEvent(&event)) Translate(event);
    if (g_events.pending.empty()) return Message(OS_MessageKind::None);
    const OS_WindowMessage message = g_events.pending.front();
    g_events.pending.pop_front();
    return message;
}

void OS_Window_PostQuit() { g_events.quitPosted = true; }

// Looks for a quit in the posted flag, the translated queue and SDL's own queue, and consumes none
// of them, so OS_Window_NextMessage can still deliver it.
bool OS_Window_QuitPending() {
    if (g_events.quitPosted) return true;
    for (const OS_WindowMessage& message : g_events.pending)
        if (IsQuit(message)) return true;
    if (!g_events.started) return false;
    // SDL_HasEvent looks only at what is already queued, so new input has to be pumped in first.
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// Clears the same three places that OS_Window_QuitPending checks; other pending messages keep
// their order.
void OS_Window_FlushQuit() {
    g_events.quitPosted = false;
    std::erase_if(g_events.pending, IsQuit);
    if (!g_events.started) return;
    // Without this pump, a quit not yet gathered by SDL would survive the flush and show up later.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_QUIT);
}

void OS_Window_Shutdown() {
    OS_Window_Destroy();
    // SDL counts subsystem starts, so this quit is made only to match a start of our own.
    if (g_events.started) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    g_events = EventState{};
}

bool OS_Window_KeyDownNow(uint32_t virtualKey) {
    // Keys pressed by the program count as held until it releases them, whatever the keyboard
    // says. Codes of 256 and above are not tracked and go straight to the keyboard test.
    if (virtualKey < g_events.pressedByProgram.size() && g_events.pressedByProgram[virtualKey]) return true;
    if (g_events.started) SDL_PumpEvents();
    int32_t scancodes[2];
    const int32_t count = OS_Keys_ToScancodes(virtualKey, scancodes);
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    // One virtual key can stand for two physical keys, and either being down is enough.
    for (int32_t i = 0; i < count; ++i)
        if (state[scancodes[i]]) return true;
    return false;
}

bool OS_Window_NumLock() { return (SDL_GetModState() & KMOD_NUM) != 0; }

// Records the key as held and queues its message in one step. No character follows, as this does
// not pass through TranslateKey.
void OS_Window_PressKey(uint32_t virtualKey, bool down) {
    if (virtualKey < g_events.pressedByProgram.size()) g_events.pressedByProgram[virtualKey] = down;
    OS_WindowMessage message = Message(down ? OS_MessageKind::KeyDown : OS_MessageKind::KeyUp);
    message.key = virtualKey;
    Queue(message);
}

void OS_Window_SetNumLock(bool on) {
    if (OS_Window_NumLock() == on) return;
    // The early return has shown that the state differs from the wanted one, so flipping the bit
    // sets it.
    SDL_SetModState(SDL_Keymod(SDL_GetModState() ^ KMOD_NUM));
    OS_Window_PressKey(OS_VK_NUMLOCK, true);
    OS_Window_PressKey(OS_VK_NUMLOCK, false);
}
