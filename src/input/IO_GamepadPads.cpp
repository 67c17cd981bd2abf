// The two kinds of gamepad slot and what feeds them. Game controllers take the lowest free slot
// of 0..3, as pads numbered by the system do; other joysticks take slots 4..11 from a stack of
// free ones, so the slot a joystick gives up is the next one handed out.
#include "input/IO_GamepadPads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "image/Image_Data.h"
#include "input/IO_GamepadDevice.h"
#include "os/OS_Joystick.h"
#include "os/OS_Pads.h"

namespace {

constexpr uint64_t kPadFeature = 4;  // the game header's feature bit that lets pads in
constexpr int32_t kFirstConstant = 32769;  // gp_face1
constexpr int32_t kFirstAxisConstant = 32785;  // gp_axislh
// Values below this are plain indices and are not mapped.
constexpr int32_t kConstantBase = 0x8000;
// Brings signed 16-bit readings into -1 to just under 1.
constexpr float kAxisScale = 1.0f / 32768.0f;
constexpr double kHundredthsToRadians = 3.141592 / 18000.0;
constexpr int32_t kHatAxes = 32;  // the first of the hats' sine and cosine axes

// gp_face1 ... gp_padr, then gp_axislh ... gp_axisrv, for each kind of slot.
constexpr int32_t kPadButtons[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// The last four entries are halves of the first hat's axes: 33 is its cosine and 32 its sine, so
// 0x1021 is the positive cosine, largest at angle 0, and 0x3020 the negative sine.
constexpr int32_t kJoystickButtons[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x1021, 0x3021, 0x3020, 0x1020};
// 0x8001 and 0x8003 are axes 1 and 3 with GAMEPAD_INVERTED, so AxisValue negates both vertical
// sticks.
constexpr int32_t kPadAxes[] = {0, 0x8001, 2, 0x8003};
constexpr int32_t kJoystickAxes[] = {0, 1, 2, 5};

struct JoystickEntry {
    int32_t id;
    int32_t slot;
};

// While the slots exist, each joystick slot is either in `joysticks` or in `freeJoystickSlots`,
// never in both. In `pads`, -1 marks a slot without a device.
struct PadsState {
    bool started = false;
    bool warned = false;
    std::string reason = "SDL's game-controller support";  // what the warning names as missing
    std::array<int32_t, GAMEPAD_PAD_SLOTS> pads = Unfed();  // the device feeding each pad slot
    std::vector<JoystickEntry> joysticks;                    // the joysticks feeding slots
    std::vector<int32_t> freeJoystickSlots;                  // the last is handed out next

    static std::array<int32_t, GAMEPAD_PAD_SLOTS> Unfed() { return {-1, -1, -1, -1}; }
};
PadsState g_pads;

bool JoysticksOn() { return !g_Options.noDirectInput; }
// Controllers need both the started support and the game's own feature bit; joysticks do not
// depend on that bit.
bool PadsOn() { return g_pads.started && (Runner_Image().header.featureBits & kPadFeature) != 0; }

// Keeps a device from being opened again and given a second slot when a scan lists it once more.
bool Feeds(int32_t id) {
    return std::find(g_pads.pads.begin(), g_pads.pads.end(), id) != g_pads.pads.end() ||
           std::any_of(g_pads.joysticks.begin(), g_pads.joysticks.end(),
                       [id](const JoystickEntry& e) { return e.id == id; });
}

bool Attached(const std::vector<OS_PadDevice>& devices, int32_t id) {
    return std::any_of(devices.begin(), devices.end(), [id](const OS_PadDevice& d) { return d.id == id; });
}

// A slot whose device went: it says so and forgets the device's name.
void Lose(CGamepadDevice* slot) {
    if (!slot) return;
    // Clearing comes first, so a poster called by SetConnected already finds the name empty.
    slot->SetDescription("");
    slot->SetConnected(false);
}

void LosePad(int32_t slot) {
    // The id has to be closed before the next line overwrites it.
    OS_Pads_Close(g_pads.pads[size_t(slot)]);
    g_pads.pads[size_t(slot)] = -1;
    Lose(Gamepad_Slot(slot));
}

// Also requires a device in the table, so ScanPads can use the slot without a null check, and
// before the slots are created no controller is seated.
int32_t FreePadSlot() {
    for (int32_t slot = 0; slot < GAMEPAD_PAD_SLOTS; ++slot)
        if (g_pads.pads[size_t(slot)] < 0 && Gamepad_Slot(slot)) return slot;
    return -1;
}

// Controllers that came take free pad slots; those gone give theirs up.
void ScanPads() {
    if (!PadsOn()) return;
    OS_Pads_Update();
    const std::vector<OS_PadDevice> devices = OS_Pads_List();
    // Losses come before arrivals, so a slot given up here can go to a new controller in the same
    // scan.
    for (int32_t slot = 0; slot < GAMEPAD_PAD_SLOTS; ++slot)
        if (g_pads.pads[size_t(slot)] >= 0 && !Attached(devices, g_pads.pads[size_t(slot)])) LosePad(slot);
    for (const OS_PadDevice& device : devices) {
        if (!device.controller || Feeds(device.id)) continue;
        const int32_t slot = FreePadSlot();
        if (slot < 0) return;
        // A controller that cannot be opened keeps no slot and is tried again at the next scan.
        if (!OS_Pads_Open(device.id)) continue;
        g_pads.pads[size_t(slot)] = device.id;
        Gamepad_Slot(slot)->SetConnected(true);
        Gamepad_Slot(slot)->SetDescription(device.name.c_str());
    }
}

// Joysticks not yet feeding a slot take free ones, the last listed first. `connect`: they say so
// at once, rather than at their first poll. The number that took a slot.
int32_t TakeJoysticks(bool connect) {
    const std::vector<OS_PadDevice> devices = OS_Pads_List();
    int32_t taken = 0;
    for (auto d = devices.rbegin(); d != devices.rend() && !g_pads.freeJoystickSlots.empty(); ++d) {
        // The open comes last in the test, so devices that are skipped are never opened, and a
        // failed open takes no slot off the stack.
        if (d->controller || Feeds(d->id) || !OS_Pads_Open(d->id)) continue;
        const int32_t slot = g_pads.freeJoystickSlots.back();
        g_pads.freeJoystickSlots.pop_back();
        g_pads.joysticks.push_back({d->id, slot});
        Gamepad_Slot(slot)->SetDescription(d->name.c_str());
        if (connect) Gamepad_Slot(slot)->SetConnected(true);
        ++taken;
    }
    return taken;
}

// Newcomers are seated before departed joysticks free their slots, so a newcomer gets a slot that
// was free already, not one freed in this call.
void RescanJoysticks() {
    TakeJoysticks(true);
    const std::vector<OS_PadDevice> devices = OS_Pads_List();
    // The predicate also does the release; erase_if applies it exactly once to each entry.
    std::erase_if(g_pads.joysticks, [&](const JoystickEntry& entry) {
        if (Attached(devices, entry.id)) return false;
        Lose(Gamepad_Slot(entry.slot));
        g_pads.freeJoystickSlots.push_back(entry.slot);
        OS_Pads_Close(entry.id);
        return true;
    });
}

void PadValues(const OS_ControllerState& state, std::array<float, GAMEPAD_PAD_BUTTONS>& buttons,
               std::array<float, GAMEPAD_PAD_AXES>& axes) {
    for (int32_t i = 0; i < GAMEPAD_PAD_BUTTONS; ++i) buttons[size_t(i)] = float((state.buttons >> i) & 1u);
    // Entries 10 and 11 carry the analog triggers in place of the button bits. A trigger at 128
    // reads 0.5, which just meets the default button threshold.
    buttons[10] = float(state.leftTrigger) / 256.0f;
    buttons[11] = float(state.rightTrigger) / 256.0f;
    axes = {state.thumbLX * kAxisScale, state.thumbLY * kAxisScale, state.thumbRX * kAxisScale,
            state.thumbRY * kAxisScale};
}

void JoystickValues(const OS_JoystickReading& reading, std::array<float, GAMEPAD_JOYSTICK_BUTTONS>& buttons,
                    std::array<float, GAMEPAD_JOYSTICK_AXES>& axes) {
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i] = reading.buttons[i] ? 1.0f : 0.0f;
    // The caller reuses the array, and a centred hat writes nothing below, so its old direction
    // would otherwise stick.
    axes.fill(0);
    for (size_t i = 0; i < reading.axes.size(); ++i) axes[i] = reading.axes[i] * kAxisScale;
    for (size_t hat = 0; hat < reading.hats.size(); ++hat) {
        if (reading.hats[hat] == OS_JOYSTICK_POV_CENTRED) continue;
        // An angle of 9000 puts 1 in the hat's sine axis and about 0 in its cosine axis. At 4500
        // both read about 0.71, so with the default settings two direction buttons are down at
        // once.
        const double angle = reading.hats[hat] * kHundredthsToRadians;
        axes[kHatAxes + 2 * hat] = float(std::sin(angle));
        axes[kHatAxes + 2 * hat + 1] = float(std::cos(angle));
    }
}

void PollJoysticks() {
    OS_JoystickReading reading;
    std::array<float, GAMEPAD_JOYSTICK_BUTTONS> buttons;
    std::array<float, GAMEPAD_JOYSTICK_AXES> axes;
    for (const JoystickEntry& entry : g_pads.joysticks) {
        CGamepadDevice* slot = Gamepad_Slot(entry.slot);
        if (!OS_Pads_ReadJoystick(entry.id, reading)) {
            // Only the connection drops here: the entry keeps its slot, and a later successful
            // read connects it again. RescanJoysticks frees the slot once the device is no longer
            // listed.
            slot->SetConnected(false);
            continue;
        }
        JoystickValues(reading, buttons, axes);
        // The values go in before the connection is reported, so a joystick announced at its first
        // poll already has its readings.
        slot->Update(buttons, axes);
        slot->SetConnected(true);
    }
}

// Needs a speed of 0 to 1, which SetVibration's clamp ensures; 0.5 gives 32767 and 1 gives 65535.
uint16_t Motor(float speed) { return uint16_t(speed * 65535.0f); }

void PollPads() {
    OS_ControllerState state;
    std::array<float, GAMEPAD_PAD_BUTTONS> buttons;
    std::array<float, GAMEPAD_PAD_AXES> axes;
    for (int32_t i = 0; i < GAMEPAD_PAD_SLOTS; ++i) {
        const int32_t id = g_pads.pads[size_t(i)];
        CGamepadDevice* slot = Gamepad_Slot(i);
        if (id < 0 || !slot || !slot->Connected()) continue;
        if (!OS_Pads_ReadController(id, state)) {
            // Unlike a joystick, a controller that fails to read gives up its slot at once and has
            // to be seated again by a scan.
            LosePad(i);
            continue;
        }
        PadValues(state, buttons, axes);
        slot->Update(buttons, axes);
        // Sent at every poll, zero included, so setting the vibration to 0 stops the motors at the
        // next update.
        OS_Pads_Rumble(id, Motor(slot->VibrationLeft()), Motor(slot->VibrationRight()));
    }
}

// Slots 0..3 for controllers, then `joysticks` slots, the first of them handed out first.
void CreateSlots(int32_t joysticks) {
    Gamepad_SetSlotCount(GAMEPAD_PAD_SLOTS + joysticks);
    for (int32_t slot = 0; slot < GAMEPAD_PAD_SLOTS; ++slot)
        Gamepad_SetSlot(slot, std::make_unique<CGamepadDevice>(GAMEPAD_PAD_BUTTONS, GAMEPAD_PAD_AXES));
    for (int32_t slot = GAMEPAD_PAD_SLOTS; slot < GAMEPAD_PAD_SLOTS + joysticks; ++slot)
        Gamepad_SetSlot(slot, std::make_unique<CGamepadDevice>(GAMEPAD_JOYSTICK_BUTTONS, GAMEPAD_JOYSTICK_AXES));
    // Pushed from the highest slot down, which leaves slot 4 on top of the stack.
    for (int32_t slot = GAMEPAD_PAD_SLOTS + joysticks - 1; slot >= GAMEPAD_PAD_SLOTS; --slot)
        g_pads.freeJoystickSlots.push_back(slot);
}

// A constant becomes a table position: gp_face1 gives position 0, button 12 for a controller and 0
// for a joystick. A constant outside the table gives 0; the first axis constant passed as a button
// lands on 16, one past the end.
int32_t Map(int32_t slot, int32_t value, int32_t first, const int32_t* pad, const int32_t* joystick, int32_t count) {
    if (value < kConstantBase) return value;
    const int32_t at = value - first;
    if (at < 0 || at >= count) return 0;
    return (slot < GAMEPAD_PAD_SLOTS ? pad : joystick)[at];
}

}  // namespace

void Gamepad_LoadXInput() { g_pads.started = OS_Pads_Start(g_pads.reason); }
bool Gamepad_XInputAvailable() { return g_pads.started; }

// The line names the reason the support did not start where a missing library's name stood.
void Gamepad_WarnNoXInput() {
    // Warns once at most until Gamepad_ResetState.
    if (g_pads.started || g_pads.warned) return;
    g_pads.warned = true;
    dbg_printf("!!!!! %s not found. Gamepad support disabled\n", g_pads.reason.c_str());
}

int32_t Gamepad_InitDirectInput() {
    // Empties the table, the device list and the stack first, so starting again neither leaves
    // devices open nor stacks a slot twice.
    Gamepad_Shutdown();
    const bool joysticks = JoysticksOn();
    CreateSlots(joysticks ? GAMEPAD_JOYSTICK_SLOTS : 0);
    // Joysticks seated here are not announced yet; their first successful poll does that.
    // Controllers are announced by ScanPads straight away.
    const int32_t taken = joysticks && g_pads.started ? TakeJoysticks(false) : 0;
    ScanPads();
    return joysticks ? taken : -1;
}

void Gamepad_Update() {
    if (!g_pads.started) return;
    // Refreshes the OS layer's state before any device is read.
    OS_Pads_Update();
    if (JoysticksOn()) PollJoysticks();
    if (PadsOn()) PollPads();
}

void Gamepad_OnDeviceChange() {
    // Without slots there is nothing to seat a device in, as before Gamepad_InitDirectInput or
    // after Gamepad_Shutdown.
    if (!g_pads.started || Gamepad_SlotCount() == 0) return;
    ScanPads();
    if (JoysticksOn()) RescanJoysticks();
}

int32_t Gamepad_MapButton(int32_t slot, int32_t button) {
    return Map(slot, button, kFirstConstant, kPadButtons, kJoystickButtons, int32_t(std::size(kPadButtons)));
}

int32_t Gamepad_MapAxis(int32_t slot, int32_t axis) {
    return Map(slot, axis, kFirstAxisConstant, kPadAxes, kJoystickAxes, int32_t(std::size(kPadAxes)));
}

void Gamepad_SetColour(int32_t colour) {
    const uint32_t c = uint32_t(colour);
    // Swaps the lowest and third bytes, keeps the middle one and sets bit 24: 0x112233 becomes
    // 0x1332211.
    const uint32_t pad = (((c & 0xFFu) | 0x100u) << 16) | ((c >> 16) & 0xFFu) | (c & 0xFF00u);
    dbg_printf("setting pad color to 0x%x\n", pad);
}

void Gamepad_Shutdown() {
    // The devices are deleted without SetConnected(false), so a shutdown posts no "gamepad lost"
    // events.
    Gamepad_SetSlotCount(0);
    for (int32_t& id : g_pads.pads) OS_Pads_Close(std::exchange(id, -1));
    for (const JoystickEntry& entry : g_pads.joysticks) OS_Pads_Close(entry.id);
    g_pads.joysticks.clear();
    g_pads.freeJoystickSlots.clear();
}

void Gamepad_ResetState() {
    // Devices are closed while the OS support still runs, and only then is it stopped. The fresh
    // state clears `started`, so Gamepad_LoadXInput must run again before pads are read.
    Gamepad_Shutdown();
    OS_Pads_Stop();
    g_pads = PadsState{};
}
