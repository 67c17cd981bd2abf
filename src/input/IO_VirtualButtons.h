// Virtual buttons: rectangles of the GUI layer that act as keys or mouse buttons while a pointer
// is down inside them. They come from the options file and from the platform builtins, are hit
// tested once a frame against the previous frame's pointer block, can be drawn over the finished
// frame and travel in saved games. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "render/GR_Matrix.h"

class IBuffer;
class IniFile;

inline constexpr int32_t IO_VIRTUAL_BUTTONS = 128;
inline constexpr uint16_t VIRTUAL_BUTTON_IN_USE = 1;
inline constexpr uint16_t VIRTUAL_BUTTON_SHOWN = 2;

struct VirtualButton {
    uint16_t flags = 0;  // 0: free
    uint16_t id = 0;     // the entry's index; scripts see id + 1
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // GUI coordinates; [left, right) x [top, bottom)
    int32_t width = 0, height = 0;
    int32_t u = 0, v = 0;  // kept and saved, never drawn with
    int32_t key = 0;       // 0..255; 0 makes a mouse-button entry
    int32_t button = 0;    // 1..3 for a mouse-button entry
};

// What the buttons need of the layers above: the window-to-GUI matrix of the GUI projection, the
// GUI size the game set (-1 for unset) and the overlay's window-pixel projection around drawing.
// Without them a window point is a GUI point, the GUI is the window's size and the buttons are
// drawn with the projection in force.
struct IO_VirtualButtonServices {
    void (*windowToGui)(GR_Matrix& matrix) = nullptr;
    void (*guiSize)(int32_t& width, int32_t& height) = nullptr;
    void (*beginOverlay)() = nullptr;
    void (*endOverlay)() = nullptr;
};
void IO_InstallVirtualButtonServices(const IO_VirtualButtonServices& services);

// The options file's section "IO_VIRTUAL_BUTTONS" into free entries, in use and not shown.
void IO_LoadVirtualButtons(const IniFile& ini);
// The first free entry, or -1.
int32_t IO_FindFreeVirtualButton();
// Null outside the table.
VirtualButton* IO_GetVirtualButton(int32_t index);
void IO_DeleteVirtualButton(int32_t index);
void IO_DeleteAllVirtualButtons();
// The hit test; raises the frame state's held, pressed and released keys and buttons.
void IO_UpdateVirtualButtons();
// The shown entries as white rectangles over the frame.
void IO_DrawVirtualButtons();
// The options file's "TEXTURE", as read.
const std::string& IO_VirtualButtonTexture();

// The table in a saved game: s32 851, s32 entry count, then per entry s16 flags, s16 id and ten
// s32 fields (left, top, right, bottom, width, height, u, v, key, button).
void IO_SaveState(IBuffer* buffer);
// False, changing nothing, unless the record begins with 851, counts at most the table's entries
// and holds as many as it counts.
bool IO_LoadState(IBuffer* buffer);

// Every entry free with its id, no texture, no previous hits (start-up, shut-down, tests).
void IO_ResetVirtualButtons();
