// Pads plugged into SDL in-process: virtual game controllers (the standard pad's buttons and
// axes, SDL's own numbering) and plain virtual joysticks, driven by the test and unplugged again.
// Every pad still plugged when the object goes is unplugged.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <vector>

namespace padtest {

struct Rumble {
    uint16_t left, right;
};

class VirtualPads {
public:
    VirtualPads() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    ~VirtualPads() {
        while (!pads_.empty()) Unplug(pads_.begin()->first);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualPads(const VirtualPads&) = delete;
    VirtualPads& operator=(const VirtualPads&) = delete;

    // The new pad's instance id.
    int32_t PlugController(const char* name) {
        SDL_VirtualJoystickDesc desc{};
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        return Plug(desc, name);
    }
    int32_t PlugJoystick(const char* name, uint16_t axes = 6, uint16_t buttons = 12, uint16_t hats = 1) {
        SDL_VirtualJoystickDesc desc{};
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = axes;
        desc.nbuttons = buttons;
        desc.nhats = hats;
        return Plug(desc, name);
    }
    void Unplug(int32_t id) {
        Pad& pad = pads_.at(id);
        SDL_JoystickClose(pad.joystick);
        for (int32_t i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        pads_.erase(id);
    }

    // Values as SDL takes them; they arrive at the next update.
    void Axis(int32_t id, int32_t axis, int16_t value) { SDL_JoystickSetVirtualAxis(Stick(id), axis, value); }
    void Button(int32_t id, int32_t button, bool down) { SDL_JoystickSetVirtualButton(Stick(id), button, down); }
    void Hat(int32_t id, int32_t hat, uint8_t value) { SDL_JoystickSetVirtualHat(Stick(id), hat, value); }
    const std::vector<Rumble>& Rumbles(int32_t id) { return *pads_.at(id).rumbles; }

private:
    struct Pad {
        SDL_Joystick* joystick = nullptr;
        std::vector<Rumble>* rumbles = nullptr;
    };

    static int SDLCALL OnRumble(void* user, Uint16 low, Uint16 high) {
        static_cast<std::vector<Rumble>*>(user)->push_back({low, high});
        return 0;
    }

    int32_t Plug(SDL_VirtualJoystickDesc& desc, const char* name) {
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.name = name;
        auto& rumbles = rumbleLists_.emplace_back();
        desc.userdata = &rumbles;
        desc.Rumble = OnRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        const int32_t id = SDL_JoystickGetDeviceInstanceID(index);
        pads_[id] = {SDL_JoystickOpen(index), &rumbles};
        return id;
    }
    SDL_Joystick* Stick(int32_t id) { return pads_.at(id).joystick; }

    std::map<int32_t, Pad> pads_;
    // Stable addresses for the callbacks: a list never moves its elements.
    std::list<std::vector<Rumble>> rumbleLists_;
};

}  // namespace padtest
