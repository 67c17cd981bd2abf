/*
 * Answers whether a key or mouse button is held, was pressed or was released, and lets a script
 * wait for input. The checks read the frame state, with special numbers that ask about all keys or
 * buttons together. The waits forget the last key or button, then pump messages until a new one or
 * a quit arrives. The remaining calls go straight to the window layer.
 */
#include "input/IO_Checks.h"

#include "core/Run_State.h"
#include "input/IO_Main.h"
#include "os/OS_Clock.h"
#include "os/OS_Window.h"

namespace {

constexpr int64_t kWaitStepMicros = 50000;

bool KeyState(IO_Edge edge, int32_t key) {
    switch (edge) {
        case IO_Edge::Held: return IO_KeyHeld(key);
        case IO_Edge::Pressed: return IO_KeyPressed(key);
        default: return IO_KeyReleased(key);
    }
}

bool ButtonState(IO_Edge edge, int32_t button, int32_t device) {
    switch (edge) {
        case IO_Edge::Held: return IO_MouseButtonHeld(button, device);
        case IO_Edge::Pressed: return IO_MouseButtonPressed(button, device);
        default: return IO_MouseButtonReleased(button, device);
    }
}

// Pumps messages and sleeps until `arrived` says so or a quit ends the loop.
template <typename Arrived>
void WaitFor(Arrived&& arrived) {
    for (;;) {
        Runner_ProcessMessages();
        // Tested between pump and sleep, so input already queued ends the wait without the 50 ms
        // pause.
        if (arrived() || !Run_Running) return;
        OS_SleepMicros(kWaitStepMicros);
    }
}

}  // namespace

bool IO_CheckKey(IO_Edge edge, int32_t key) {
    if (key == 0 || key == 1) {
        bool any = false;
        // Stops at the first hit. With key 65 held, key 1 answers true and key 0 false.
        for (int32_t k = 0; k < IO_KEYS && !any; ++k) any = KeyState(edge, k);
        return key == 1 ? any : !any;
    }
    return KeyState(edge, key);
}

bool IO_CheckMouseButton(IO_Edge edge, int32_t button, int32_t device) {
    if (button == 0 || button == -1) {
        bool any = false;
        for (int32_t b = 1; b <= IO_BUTTONS && !any; ++b) any = ButtonState(edge, b, device);
        return button == -1 ? any : !any;
    }
    return ButtonState(edge, button, device);
}

void IO_KeyboardWait() {
    // A key from before the call must not end the wait at once.
    IO_SetLastKey(0);
    WaitFor([] { return IO_GatheredLastKey() != 0; });
}

void IO_MouseWait() {
    IO_ClearLastButton();
    WaitFor([] { return IO_GatheredLastButton() != 0; });
}

// As uint32_t, -1 would become 4294967295, so negative keys are refused first.
bool IO_KeyDownDirect(int32_t key) { return key >= 0 && OS_Window_KeyDownNow(uint32_t(key)); }
bool IO_GetNumLock() { return OS_Window_NumLock(); }
void IO_SetNumLock(bool on) { OS_Window_SetNumLock(on); }
void IO_PressKey(int32_t key, bool down) {
    if (key >= 0) OS_Window_PressKey(uint32_t(key), down);
}
