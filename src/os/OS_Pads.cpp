// SDL2 game controllers and joysticks. SDL counts a stick's y down and the triggers 0..32767;
// the standard pad counts y up and the triggers 0..255, and the conversion is here.
#include "os/OS_Pads.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "os/OS_Files.h"
#include "os/OS_Joystick.h"

namespace {

// Long enough to outlast a slow frame; the motors are sent again with every poll.
constexpr Uint32 kRumbleMs = 250;

// The handles of one opened device. For a game controller the joystick is borrowed from the
// controller; only a plain joystick's handle is owned by itself.
struct OpenPad {
    SDL_GameController* controller = nullptr;  // null for a plain joystick
    SDL_Joystick* joystick = nullptr;
};

// Devices are keyed by SDL's instance id, and an entry is stored only once its joystick handle is
// known to be non-null.
struct PadsState {
    bool started = false;
    std::map<int32_t, OpenPad> open;
};
PadsState g_pads;

// The pointer leads into the map, so it holds only until that device is closed or the subsystem is
// stopped.
const OpenPad* Find(int32_t id) {
    const auto found = g_pads.open.find(id);
    return found == g_pads.open.end() ? nullptr : &found->second;
}

// SDL's y mirrored with the extremes kept: fully down (32767) is the pad's -32768.
int16_t Mirror(Sint16 value) {
    if (value == SDL_JOYSTICK_AXIS_MAX) return SDL_JOYSTICK_AXIS_MIN;
    // Negating -32768 gives 32768, which does not fit in 16 bits, so this end is mapped by hand.
    if (value == SDL_JOYSTICK_AXIS_MIN) return SDL_JOYSTICK_AXIS_MAX;
    return int16_t(-value);
}

// Negative readings count as released. The shift by 7 turns 0..32767 into 0..255: 16384 becomes
// 128 and 32767 becomes 255.
uint8_t Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return uint8_t(std::max<Sint16>(SDL_GameControllerGetAxis(controller, axis), 0) >> 7);
}

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};
constexpr ButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, OS_PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, OS_PAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, OS_PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, OS_PAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, OS_PAD_START},
    {SDL_CONTROLLER_BUTTON_BACK, OS_PAD_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, OS_PAD_LEFT_STICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, OS_PAD_RIGHT_STICK},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, OS_PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, OS_PAD_RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, OS_PAD_A},
    {SDL_CONTROLLER_BUTTON_B, OS_PAD_B},
    {SDL_CONTROLLER_BUTTON_X, OS_PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, OS_PAD_Y},
};

// SDL's device indexes shift as devices come and go, so the index is looked up afresh from the id;
// -1 means the device is no longer attached.
int32_t IndexOf(int32_t id) {
    const int32_t count = SDL_NumJoysticks();
    for (int32_t i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
}

// Closing a controller also releases the joystick it lent, so exactly one of the two is closed.
void CloseHandles(const OpenPad& pad) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    else if (pad.joystick) SDL_JoystickClose(pad.joystick);
}

}  // namespace

bool OS_Pads_Start(std::string& reason) {
    // Controllers start SDL's events too, and the game's builtins start them before the window
    // does: SDL takes SIGINT and SIGTERM only while nobody handles them, so the temporary folder's
    // handler steps aside first, as the window's own start does.
    if (!g_pads.started) OS_Files_ReleaseSignals();
    // The flag is set only on success: a failed start can be tried again, and a call after a
    // successful one does nothing but return true.
    if (!g_pads.started) g_pads.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!g_pads.started) reason = SDL_GetError();
    return g_pads.started;
}

void OS_Pads_Stop() {
    // Handles are closed while the subsystem that owns them is still running.
    for (const auto& [id, pad] : g_pads.open) CloseHandles(pad);
    g_pads.open.clear();
    if (g_pads.started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_pads.started = false;
}

void OS_Pads_Update() {
    if (g_pads.started) SDL_GameControllerUpdate();
}

std::vector<OS_PadDevice> OS_Pads_List() {
    std::vector<OS_PadDevice> devices;
    if (!g_pads.started) return devices;
    const int32_t count = SDL_NumJoysticks();
    for (int32_t i = 0; i < count; ++i) {
        if (!OS_Joystick_Seen(i)) continue;
        OS_PadDevice device;
        device.id = SDL_JoystickGetDeviceInstanceID(i);
        device.controller = SDL_IsGameController(i);
        const char* name = device.controller ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
        // SDL may have no name for a device, and a std::string must not be assigned a null
        // pointer.
        device.name = name ? name : "";
        // SDL answers -1 for an index that is no longer valid, and such an entry could never be
        // opened.
        if (device.id >= 0) devices.push_back(std::move(device));
    }
    return devices;
}

bool OS_Pads_Open(int32_t id) {
    if (Find(id)) return true;
    // Before a successful start SDL is not asked at all, and the open simply fails.
    const int32_t index = g_pads.started ? IndexOf(id) : -1;
    if (index < 0) return false;
    OpenPad pad;
    if (SDL_IsGameController(index)) {
        pad.controller = SDL_GameControllerOpen(index);
        // A controller that fails to open leaves the joystick null, which the check below turns
        // into a false return.
        pad.joystick = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : nullptr;
    } else {
        pad.joystick = SDL_JoystickOpen(index);
    }
    if (!pad.joystick) return false;
    g_pads.open[id] = pad;
    return true;
}

void OS_Pads_Close(int32_t id) {
    const auto found = g_pads.open.find(id);
    if (found == g_pads.open.end()) return;
    CloseHandles(found->second);
    g_pads.open.erase(found);
}

bool OS_Pads_ReadController(int32_t id, OS_ControllerState& state) {
    const OpenPad* pad = Find(id);
    // A plain joystick has no controller handle and is refused here. An unplugged device keeps its
    // entry until it is closed, so attachment is asked on each read; on false, the caller's state
    // is untouched.
    if (!pad || !pad->controller || !SDL_GameControllerGetAttached(pad->controller)) return false;
    SDL_GameController* c = pad->controller;
    state.buttons = 0;
    for (const ButtonBit& b : kButtonBits)
        if (SDL_GameControllerGetButton(c, b.button)) state.buttons |= b.bit;
    state.leftTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    state.rightTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    state.thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state.thumbLY = Mirror(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    state.thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state.thumbRY = Mirror(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

bool OS_Pads_ReadJoystick(int32_t id, OS_JoystickReading& reading) {
    const OpenPad* pad = Find(id);
    // This works for opened game controllers too, since their entries also carry a joystick
    // handle.
    if (!pad || !SDL_JoystickGetAttached(pad->joystick)) return false;
    SDL_Joystick* j = pad->joystick;
    reading = OS_JoystickReading{};
    // Counts are capped to the arrays' sizes: of 40 axes the first 32 are read and the rest
    // ignored.
    const int32_t axes = std::min(SDL_JoystickNumAxes(j), OS_PAD_RAW_AXES);
    for (int32_t a = 0; a < axes; ++a) reading.axes[size_t(a)] = SDL_JoystickGetAxis(j, a);
    const int32_t buttons = std::min(SDL_JoystickNumButtons(j), OS_PAD_RAW_BUTTONS);
    for (int32_t b = 0; b < buttons; ++b) reading.buttons[size_t(b)] = SDL_JoystickGetButton(j, b);
    // Filled before the real hats are read, so that those the device lacks report centred.
    reading.hats.fill(OS_JOYSTICK_POV_CENTRED);
    const int32_t hats = std::min(SDL_JoystickNumHats(j), OS_PAD_RAW_HATS);
    for (int32_t h = 0; h < hats; ++h) reading.hats[size_t(h)] = OS_Joystick_PovOfHat(SDL_JoystickGetHat(j, h));
    return true;
}

void OS_Pads_Rumble(int32_t id, uint16_t left, uint16_t right) {
    const OpenPad* pad = Find(id);
    // SDL takes the low-frequency motor first, then the high-frequency one; two zeros stop the
    // rumble at once. Plain joysticks are passed over.
    if (pad && pad->controller) SDL_GameControllerRumble(pad->controller, left, right, kRumbleMs);
}
