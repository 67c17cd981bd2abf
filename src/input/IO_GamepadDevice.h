// One gamepad slot's device: the latest and previous button and axis values of a pad, its
// settings and description, and the rules that turn raw values into downs, edges and dead-zoned
// axes. The slot table holds the devices; a device's connection changes reach the game as
// asynchronous system events. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Index encodings of the reads. A button index with GAMEPAD_AXIS_HALF names an axis read as a
// button (its negative half with GAMEPAD_NEGATIVE as well); GAMEPAD_IGNORED means nothing. An axis
// index with GAMEPAD_INVERTED is the axis negated; with GAMEPAD_BUTTON_AS_AXIS it is a button.
inline constexpr int32_t GAMEPAD_AXIS_HALF = 0x1000;
inline constexpr int32_t GAMEPAD_NEGATIVE = 0x2000;
inline constexpr int32_t GAMEPAD_IGNORED = 0x4000;
inline constexpr int32_t GAMEPAD_BUTTON_AS_AXIS = 0x1000;
inline constexpr int32_t GAMEPAD_INVERTED = 0x8000;

class CGamepadDevice {
public:
    // Writes the device line to the console.
    CGamepadDevice(int32_t buttonCount, int32_t axisCount);

    void ClearValues();
    // A change posts "gamepad discovered" or "gamepad lost"; a pad that goes loses its values.
    void SetConnected(bool connected);
    bool Connected() const { return m_connected; }
    // Null leaves the description; longer texts are cut to 511 bytes.
    void SetDescription(const char* text);
    const std::string& Description() const { return m_description; }
    // 0 while disconnected.
    int32_t ButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int32_t AxisCount() const { return m_connected ? m_axisCount : 0; }

    // The new values become current and the current ones previous; missing values read 0.
    void Update(std::span<const float> buttons, std::span<const float> axes);
    bool ButtonDown(int32_t index) const;
    bool ButtonPressed(int32_t index) const;
    bool ButtonReleased(int32_t index) const;
    float ButtonValue(int32_t index) const;
    float AxisValue(int32_t index) const;

    float ButtonThreshold() const { return m_threshold; }
    void SetButtonThreshold(float threshold) { m_threshold = threshold; }
    float AxisDeadZone() const { return m_deadZone; }
    void SetAxisDeadZone(float deadZone) { m_deadZone = deadZone; }
    // Each clamped to 0..1.
    void SetVibration(float left, float right);
    float VibrationLeft() const { return m_vibrationLeft; }
    float VibrationRight() const { return m_vibrationRight; }

private:
    // One half of an axis of the current or previous values, 0 inside the dead zone.
    float HalfValue(const std::vector<float>& axes, int32_t index) const;
    // The index's value now and one update ago; false for no such button or axis half.
    bool Values(int32_t index, float& now, float& before) const;

    bool m_connected = false;
    int32_t m_buttonCount, m_axisCount;
    std::vector<float> m_previousButtons, m_buttons, m_axes, m_previousAxes;
    float m_threshold = 0.5f, m_deadZone = 0;
    float m_vibrationLeft = 0, m_vibrationRight = 0;
    std::string m_description;
};

// ---- the slot table ----
// New entries are empty; entries cut off are deleted.
void Gamepad_SetSlotCount(int32_t count);
int32_t Gamepad_SlotCount();
// Puts a device in a slot of the table, deleting the one there.
void Gamepad_SetSlot(int32_t slot, std::unique_ptr<CGamepadDevice> device);
// Null for a slot outside the table or an empty one.
CGamepadDevice* Gamepad_Slot(int32_t slot);
// The device's slot, or -1.
int32_t Gamepad_SlotOf(const CGamepadDevice* device);
// Posts "gamepad discovered" for every connected slot in slot order (a restarted game).
void Gamepad_AnnounceAll();

// Takes a new ds map's index and the asynchronous event kind; the map then belongs to the event.
// Without a poster no map is made and no event is posted.
using GamepadEventPoster = void (*)(int32_t mapIndex, int32_t kind);
// Installs the poster; the previous one.
GamepadEventPoster Gamepad_SetEventPoster(GamepadEventPoster poster);
