// SDL2 joysticks for the legacy joystick queries. The joystick subsystem starts at the first query,
// so a game that never asks pays nothing; a device that went away is closed and looked up again.
#include "os/OS_Joystick.h"

#include <SDL.h>

#include <array>

namespace {

constexpr int32_t kJoysticks = 2;

struct JoystickState {
    bool started = false;
    bool onlyVirtual = false;  // tests: the machine's own devices are passed over
    std::array<SDL_Joystick*, kJoysticks> open = {};
};
JoystickState g_joysticks;

// SDL's device index of the nth device seen; -1 when fewer are there.
int32_t DeviceOf(int32_t nth) {
    const int32_t count = SDL_NumJoysticks();
    for (int32_t device = 0; device < count; ++device)
        if (OS_Joystick_Seen(device) && nth-- == 0) return device;
    return -1;
}

SDL_Joystick* Open(int32_t index) {
    if (index < 0 || index >= kJoysticks) return nullptr;
    if (!g_joysticks.started) g_joysticks.started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!g_joysticks.started) return nullptr;
    SDL_JoystickUpdate();
    SDL_Joystick*& joystick = g_joysticks.open[size_t(index)];
    if (joystick && !SDL_JoystickGetAttached(joystick)) {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (const int32_t device = joystick ? -1 : DeviceOf(index); device >= 0) joystick = SDL_JoystickOpen(device);
    return joystick;
}

uint32_t Axis(SDL_Joystick* joystick, int32_t axis) {
    if (axis >= SDL_JoystickNumAxes(joystick)) return 32767;
    return uint32_t(int32_t(SDL_JoystickGetAxis(joystick, axis)) + 32768);
}

uint32_t Pov(SDL_Joystick* joystick) {
    if (SDL_JoystickNumHats(joystick) < 1) return OS_JOYSTICK_POV_CENTRED;
    return OS_Joystick_PovOfHat(SDL_JoystickGetHat(joystick, 0));
}

}  // namespace

void OS_Joystick_SeeOnlyVirtual(bool only) { g_joysticks.onlyVirtual = only; }

bool OS_Joystick_Seen(int32_t device) { return !g_joysticks.onlyVirtual || SDL_JoystickIsVirtual(device); }

uint32_t OS_Joystick_PovOfHat(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return OS_JOYSTICK_POV_CENTRED;
    }
}

bool OS_Joystick_GetCaps(int32_t index, OS_JoystickCaps& caps) {
    SDL_Joystick* joystick = Open(index);
    if (!joystick) return false;
    const char* name = SDL_JoystickName(joystick);
    caps.name = name ? name : "";
    caps.axes = SDL_JoystickNumAxes(joystick);
    caps.buttons = SDL_JoystickNumButtons(joystick);
    caps.hasPov = SDL_JoystickNumHats(joystick) > 0;
    return true;
}

bool OS_Joystick_GetState(int32_t index, OS_JoystickState& state) {
    SDL_Joystick* joystick = Open(index);
    if (!joystick) return false;
    state.x = Axis(joystick, 0);
    state.y = Axis(joystick, 1);
    state.z = Axis(joystick, 2);
    state.r = Axis(joystick, 3);
    state.u = Axis(joystick, 4);
    state.v = Axis(joystick, 5);
    state.buttons = 0;
    const int32_t buttons = SDL_JoystickNumButtons(joystick);
    for (int32_t b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(joystick, b)) state.buttons |= 1u << b;
    state.pov = Pov(joystick);
    return true;
}

void OS_Joystick_Shutdown() {
    for (SDL_Joystick*& joystick : g_joysticks.open) {
        if (joystick) SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (g_joysticks.started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_joysticks.started = false;
}
