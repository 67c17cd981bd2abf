// The gamepad device record, its reading rules and the slot table.
#include "input/IO_GamepadDevice.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Async_EventKind.h"
#include "core/Console.h"
#include "data/DS_Map.h"

namespace {

constexpr size_t kDescriptionLimit = 511;
// The bits to strip from an encoded button index to get the axis number: 0x3021 leaves 0x21, axis
// 33.
constexpr int32_t kIndexFlags = GAMEPAD_AXIS_HALF | GAMEPAD_NEGATIVE | GAMEPAD_IGNORED;

// The table owns its devices, so pointers from Gamepad_Slot die when their slot is replaced or cut
// off.
struct SlotTable {
    std::vector<std::unique_ptr<CGamepadDevice>> slots;
    GamepadEventPoster poster = nullptr;
};
SlotTable g_slots;

// The device must already stand in the table, because pad_index is found by its address and would
// otherwise be -1.
void Announce(const CGamepadDevice* device, bool discovered) {
    if (!g_slots.poster) return;
    const int32_t map = DS_CreateMapFromPairs({
        {"event_type", 0, discovered ? "gamepad discovered" : "gamepad lost"},
        {"pad_index", double(Gamepad_SlotOf(device)), nullptr},
    });
    g_slots.poster(map, ASYNC_SYSTEM_EVENT);
}

float At(const std::vector<float>& values, int32_t index) {
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : 0.0f;
}

bool IsAxisHalf(int32_t index) { return (index & GAMEPAD_AXIS_HALF) != 0; }

// Keeps the size of `into`. The zero fill clears the entries a shorter input does not reach, and
// surplus input is dropped.
void Assign(std::vector<float>& into, std::span<const float> from) {
    std::fill(into.begin(), into.end(), 0.0f);
    std::copy_n(from.begin(), std::min(from.size(), into.size()), into.begin());
}

}  // namespace

// The counts must not be negative, since they become vector sizes. They stay fixed for the
// device's life, and the reads check indices against them.
CGamepadDevice::CGamepadDevice(int32_t buttonCount, int32_t axisCount)
    : m_buttonCount(buttonCount),
      m_axisCount(axisCount),
      m_previousButtons(size_t(buttonCount)),
      m_buttons(size_t(buttonCount)),
      m_axes(size_t(axisCount)),
      m_previousAxes(size_t(axisCount)) {
    dbg_printf("GAMEPAD: %d axis values (last) at %p\n", axisCount, static_cast<void*>(m_previousAxes.data()));
}

void CGamepadDevice::ClearValues() {
    for (auto* values : {&m_previousButtons, &m_buttons, &m_axes, &m_previousAxes})
        std::fill(values->begin(), values->end(), 0.0f);
}

// The state is stored before the announcement, so a poster that asks the device sees the new one.
// Repeating the same state posts nothing, though repeating false still clears the values.
void CGamepadDevice::SetConnected(bool connected) {
    const bool changed = connected != m_connected;
    m_connected = connected;
    if (changed) Announce(this, connected);
    if (!connected) ClearValues();
}

void CGamepadDevice::SetDescription(const char* text) {
    if (!text) return;
    const std::string cut(text, std::min(std::char_traits<char>::length(text), kDescriptionLimit));
    if (cut != m_description) m_description = cut;
}

// The edges compare exactly two updates, so this should run once per poll: a second call with the
// same values would make a fresh press look held.
void CGamepadDevice::Update(std::span<const float> buttons, std::span<const float> axes) {
    m_previousButtons = m_buttons;
    Assign(m_buttons, buttons);
    if (m_axisCount == 0) return;
    m_previousAxes = m_axes;
    Assign(m_axes, axes);
}

// With a dead zone of 0.2, a raw -0.7 reads 0.7 for the negative half and 0 for the positive one.
// A value exactly on the dead zone reads 0, and nothing is rescaled as it is in AxisValue.
float CGamepadDevice::HalfValue(const std::vector<float>& axes, int32_t index) const {
    const float v = At(axes, index & ~kIndexFlags);
    if (index & GAMEPAD_NEGATIVE) return v < -m_deadZone ? std::fabs(v) : 0.0f;
    return v > m_deadZone ? v : 0.0f;
}

bool CGamepadDevice::Values(int32_t index, float& now, float& before) const {
    if (index < 0) return false;
    // Must come before the button check, which would reject these indices as far beyond the button
    // count.
    if (IsAxisHalf(index)) {
        if ((index & ~kIndexFlags) >= m_axisCount) return false;
        now = HalfValue(m_axes, index);
        before = HalfValue(m_previousAxes, index);
        return true;
    }
    if (index >= m_buttonCount) return false;
    now = m_buttons[size_t(index)];
    before = m_previousButtons[size_t(index)];
    return true;
}

bool CGamepadDevice::ButtonDown(int32_t index) const {
    float now = 0, before = 0;
    return Values(index, now, before) && now >= m_threshold;
}

bool CGamepadDevice::ButtonPressed(int32_t index) const {
    float now = 0, before = 0;
    // With the threshold at 0.5, going from 0.3 to 0.6 is a press; a further update at 0.6 is only
    // a hold.
    return Values(index, now, before) && now >= m_threshold && before < m_threshold;
}

// Disconnecting zeroes both sets of values, so a button held at that moment never reports a
// release.
bool CGamepadDevice::ButtonReleased(int32_t index) const {
    float now = 0, before = 0;
    return Values(index, now, before) && now < m_threshold && before >= m_threshold;
}

float CGamepadDevice::ButtonValue(int32_t index) const {
    float now = 0, before = 0;
    return Values(index, now, before) ? now : 0.0f;
}

// A dead zone of 1 leaves no live range to stretch: such an axis reads 0 until it is fully
// deflected and then its direction, where the rescaling would divide 0 by 0.
float CGamepadDevice::AxisValue(int32_t index) const {
    if (index < 0) return 0;
    // This bit has the same value as GAMEPAD_AXIS_HALF but the reverse meaning in an axis index.
    // The button's value is returned raw, without dead zone or inversion.
    if (index & GAMEPAD_BUTTON_AS_AXIS) return At(m_buttons, index & ~GAMEPAD_BUTTON_AS_AXIS);
    const float sign = (index & GAMEPAD_INVERTED) ? -1.0f : 1.0f;
    index &= ~GAMEPAD_INVERTED;
    if (index >= m_axisCount) return 0;
    float v = m_axes[size_t(index)];
    const float d = m_deadZone;
    if (d > 0) {
        const float magnitude = std::fabs(v);
        if (magnitude < d) return 0;
        // Stretches what lies outside the dead zone to the full range, so the axis starts from 0
        // without a jump: with d = 0.2, a raw -0.6 gives 0.4 / 0.8 and reads -0.5.
        v = std::copysign(d >= 1 ? 1.0f : (magnitude - d) / (1 - d), v);
    }
    return v * sign;
}

void CGamepadDevice::SetVibration(float left, float right) {
    m_vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    m_vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

// ---- the slot table ----

void Gamepad_SetSlotCount(int32_t count) { g_slots.slots.resize(size_t(std::max(count, 0))); }
int32_t Gamepad_SlotCount() { return int32_t(g_slots.slots.size()); }

// Takes ownership in any case: for a slot outside the table the device is simply destroyed.
// Neither outcome posts an event.
void Gamepad_SetSlot(int32_t slot, std::unique_ptr<CGamepadDevice> device) {
    if (slot >= 0 && slot < Gamepad_SlotCount()) g_slots.slots[size_t(slot)] = std::move(device);
}

CGamepadDevice* Gamepad_Slot(int32_t slot) {
    return slot >= 0 && slot < Gamepad_SlotCount() ? g_slots.slots[size_t(slot)].get() : nullptr;
}

// A null pointer matches the first empty slot.
int32_t Gamepad_SlotOf(const CGamepadDevice* device) {
    for (int32_t i = 0; i < Gamepad_SlotCount(); ++i)
        if (g_slots.slots[size_t(i)].get() == device) return i;
    return -1;
}

void Gamepad_AnnounceAll() {
    for (const auto& device : g_slots.slots)
        if (device && device->Connected()) Announce(device.get(), true);
}

GamepadEventPoster Gamepad_SetEventPoster(GamepadEventPoster poster) {
    return std::exchange(g_slots.poster, poster);
}
