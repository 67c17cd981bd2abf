// The virtual-button table, its hit test, drawing, options-file section and saved-game record.
#include "input/IO_VirtualButtons.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/Code_Constant.h"
#include "core/Value_Convert.h"
#include "core/Value_Script.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "data/Ini_File.h"
#include "input/IO_Main.h"
#include "os/OS_Gfx.h"
#include "render/GR_Batch.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

// Lets screen rectangles act as keys or mouse buttons. Entries come from an options file or a
// saved game into one table. Each update maps the pressed pointers through a window-to-GUI matrix,
// collects the entries they touch as a bit mask and compares it with the previous update's mask to
// raise pressed, held and released in the frame state. Drawing reads the same table but goes by
// its own flag. The update has to follow the frame's latch, which would otherwise overwrite what
// it raised.
constexpr int32_t kSaveFormat = 851;
// Only the top bit is tested; the mouse record's pressed state, 0x80000003, has it set.
constexpr uint32_t kPointerDown = 0x80000000u;
// The hit mask has a bit per entry for the first 32 entries only; later entries never register.
constexpr int32_t kHitEntries = 32;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kDrawDepth = 0.5f;
constexpr const char* kSection = "IO_VIRTUAL_BUTTONS";

using ButtonTable = std::array<VirtualButton, IO_VIRTUAL_BUTTONS>;

ButtonTable FreshTable() {
    ButtonTable table{};
    for (size_t i = 0; i < table.size(); ++i) table[i].id = uint16_t(i);
    return table;
}

struct VirtualButtonState {
    ButtonTable table = FreshTable();
    // Bit i is set if entry i was touched at the last update; this is what turns a touch into
    // edges.
    uint32_t previousHits = 0;
    std::string texture;
    IO_VirtualButtonServices services;
};
VirtualButtonState g_buttons;

bool InUse(const VirtualButton& b) { return (b.flags & VIRTUAL_BUTTON_IN_USE) != 0; }

// ---- the options file ----

// A key's text: a "VK_" constant by name, a "MB_" name or a leading space as 0, else the code of
// the first character; the low 8 bits.
int32_t ConstantCode(std::string_view text) {
    // The lookup takes a terminated string, which a string_view does not promise, so the text is
    // copied first. An unknown name ends as 0, meaning no key or button.
    const ScriptValue* value = Code_Constant_Find(std::string(text).c_str());
    if (!value) return 0;
    ScriptValue copy = *value;
    return Value_RealToInt32(copy.AsReal()) & 0xFF;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int32_t KeyCode(std::string_view text) {
    if (text.empty()) return 0;
    if (StartsWith(text, "VK_")) return ConstantCode(text);
    if (StartsWith(text, "MB_") || std::isspace(static_cast<unsigned char>(text[0]))) return 0;
    return static_cast<unsigned char>(text[0]);
}

int32_t ButtonCode(std::string_view text) { return StartsWith(text, "MB_") ? ConstantCode(text) : 0; }

void ReadButton(const IniFile& ini, const std::string& section, VirtualButton& b) {
    // Marks the entry as taken, so the next search in the loading loop moves on to another one.
    // The id is left as it was.
    b.flags = VIRTUAL_BUTTON_IN_USE;
    b.left = ini.ReadInt(section, "X", 0);
    b.top = ini.ReadInt(section, "Y", 0);
    b.width = ini.ReadInt(section, "W", 0);
    b.height = ini.ReadInt(section, "H", 0);
    // Right and bottom are exclusive edges for Inside: X 10 and W 50 give right 60, so x from 10
    // to 59 hits. Two buttons that merely share an edge never both register there.
    b.right = b.left + b.width;
    b.bottom = b.top + b.height;
    b.u = ini.ReadInt(section, "U", 0);
    b.v = ini.ReadInt(section, "V", 0);
    b.key = KeyCode(ini.ReadString(section, "KEY", ""));
    b.button = ButtonCode(ini.ReadString(section, "BUTTON", ""));
}

// ---- the hit test ----

int32_t Truncated(double value) { return Value_RealToInt32(value); }

bool Inside(const VirtualButton& b, int32_t x, int32_t y) {
    return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
}

// Multiplies the pointer by the matrix as the row vector (x, y, 0, 1), so row 3 holds the
// translation. With an x scale of 0.5 and a translation of -20, pointer x 200 becomes 80.
// Overlapping entries each set their own bit.
uint32_t HitsOf(const PointerState& pointer, const GR_Matrix& m) {
    const double x = float(pointer.x), y = float(pointer.y);
    const int32_t gx = Truncated(double(m.at(0, 0)) * x + double(m.at(1, 0)) * y + double(m.at(3, 0)));
    const int32_t gy = Truncated(double(m.at(0, 1)) * x + double(m.at(1, 1)) * y + double(m.at(3, 1)));
    uint32_t hits = 0;
    for (int32_t i = 0; i < kHitEntries; ++i) {
        const VirtualButton& b = g_buttons.table[size_t(i)];
        if (InUse(b) && Inside(b, gx, gy)) hits |= 1u << i;
    }
    return hits;
}

// An entry whose key or button lies outside the state's arrays raises nothing.
void Raise(const VirtualButton& b, bool hit, bool edge) {
    IO_FrameState& f = IO_Frame();
    uint8_t *pressed, *held, *released;
    // A nonzero key wins over the button, which is looked at only when the key is 0 and then
    // stands for device 0.
    if (b.key != 0) {
        if (b.key < 0 || b.key >= IO_KEYS) return;
        pressed = &f.pressed[size_t(b.key)];
        held = &f.held[size_t(b.key)];
        released = &f.released[size_t(b.key)];
    } else {
        if (b.button < 1 || b.button > IO_BUTTONS) return;
        pressed = &f.buttonPressed[size_t(b.button - 1)];
        held = &f.buttonHeld[size_t(b.button - 1)];
        released = &f.buttonReleased[size_t(b.button - 1)];
    }
    *pressed |= uint8_t(hit && edge);
    *held |= uint8_t(hit && !edge);
    *released |= uint8_t(edge && !hit);
}

GR_Matrix Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// ---- drawing ----

void GuiSize(int32_t& width, int32_t& height) {
    // -1 marks a dimension the service did not fill in; width and height fall back to the window's
    // size independently.
    width = height = -1;
    if (g_buttons.services.guiSize) g_buttons.services.guiSize(width, height);
    if (width == -1) width = GR_Window_GetWidth();
    if (height == -1) height = GR_Window_GetHeight();
}

// Two triangles of a plain white rectangle, corners (x1, y1) (x2, y1) (x2, y2), (x2, y2) (x1, y2) (x1, y1).
void WriteRect(GR_PrimVertex* out, float x1, float y1, float x2, float y2) {
    const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (const auto& corner : corners) *out++ = {corner[0], corner[1], kDrawDepth, kWhite, 0.0f, 0.0f};
}

// ---- the saved-game record ----

bool ReadS16(IBuffer* buffer, int32_t& value) {
    BufferReadResult result;
    if (buffer->Read(buffer_s16, result) != BUFFER_OK) return false;
    value = Value_RealToInt32(result.real);
    return true;
}

bool ReadEntry(IBuffer* buffer, VirtualButton& b) {
    BufferRecordReader in(buffer);
    int32_t flags = 0, id = 0;
    if (!ReadS16(buffer, flags) || !ReadS16(buffer, id)) return false;
    // The value was saved as signed, so the cast restores the top bit: flags 0x8000 are stored as
    // -32768 and come back as 0x8000.
    b.flags = uint16_t(flags);
    b.id = uint16_t(id);
    // Must keep the field order of IO_SaveState, since the record carries no field names.
    for (int32_t* field : {&b.left, &b.top, &b.right, &b.bottom, &b.width, &b.height, &b.u, &b.v, &b.key, &b.button})
        if (!in.ReadS32(*field)) return false;
    return true;
}

}  // namespace

void IO_InstallVirtualButtonServices(const IO_VirtualButtonServices& services) { g_buttons.services = services; }

void IO_LoadVirtualButtons(const IniFile& ini) {
    g_buttons.texture = std::string(ini.ReadString(kSection, "TEXTURE", ""));
    const int32_t count = ini.ReadInt(kSection, "NUM_BUTTONS", 0);
    for (int32_t i = 0; i < count; ++i) {
        // The section number and the table index can differ: entries already in use are passed
        // over, and loading stops at a full table.
        const int32_t free = IO_FindFreeVirtualButton();
        if (free < 0) return;
        ReadButton(ini, "IO_BUTTON_" + std::to_string(i), g_buttons.table[size_t(free)]);
    }
}

int32_t IO_FindFreeVirtualButton() {
    for (int32_t i = 0; i < IO_VIRTUAL_BUTTONS; ++i)
        if (g_buttons.table[size_t(i)].flags == 0) return i;
    return -1;
}

VirtualButton* IO_GetVirtualButton(int32_t index) {
    return index >= 0 && index < IO_VIRTUAL_BUTTONS ? &g_buttons.table[size_t(index)] : nullptr;
}

void IO_DeleteVirtualButton(int32_t index) {
    if (VirtualButton* b = IO_GetVirtualButton(index)) b->flags = 0;
}

void IO_DeleteAllVirtualButtons() {
    for (VirtualButton& b : g_buttons.table) b.flags = 0;
}

void IO_UpdateVirtualButtons() {
    GR_Matrix m = Identity();
    if (g_buttons.services.windowToGui) g_buttons.services.windowToGui(m);
    uint32_t now = 0;
    for (int32_t r = 0; r < IO_POINTER_RECORDS; ++r) {
        PointerState& pointer = IO_PreviousPointerRecord(r);
        if (!(pointer.state & kPointerDown)) continue;
        now |= HitsOf(pointer, m);
        // Uses the press up, so it counts again only once the main loop has copied the pointer
        // block anew.
        pointer.state = 0;
    }
    // A bit is set where the touch began or ended: previous 0110 and now 0011 give 0101, so entry
    // 0 is pressed, entry 1 held and entry 2 released.
    const uint32_t changed = g_buttons.previousHits ^ now;
    for (int32_t i = 0; i < kHitEntries; ++i) {
        const VirtualButton& b = g_buttons.table[size_t(i)];
        if (InUse(b)) Raise(b, (now >> i) & 1u, (changed >> i) & 1u);
    }
    g_buttons.previousHits = now;
}

void IO_DrawVirtualButtons() {
    const auto shown = uint32_t(std::count_if(g_buttons.table.begin(), g_buttons.table.end(),
                                              [](const VirtualButton& b) { return b.flags & VIRTUAL_BUTTON_SHOWN; }));
    // Both early returns come before beginOverlay, so begin and end stay paired; the next one also
    // keeps zero out of the divisions below.
    if (shown == 0) return;
    int32_t guiW = 0, guiH = 0;
    GuiSize(guiW, guiH);
    if (guiW <= 0 || guiH <= 0) return;
    if (g_buttons.services.beginOverlay) g_buttons.services.beginOverlay();
    // Six vertices for each shown entry; the loop below must use the same flag test as the count,
    // or it would write more or fewer than were allocated.
    auto* out = static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(GFX_PT_TRIANGLELIST, nullptr, GR_VERTEX_PRIM, 6 * shown));
    const GR_DisplayRect display = GR_Window_GetDisplayRect();
    const float x0 = float(display.left), y0 = float(display.top);
    // The display's left and top margins are taken off both sides. In a window 1280 wide with a
    // left margin of 160 the span is 960, so x 320 of a GUI 640 wide lands at 640.
    const float spanX = float(GR_Window_GetWidth()) - 2 * x0, spanY = float(GR_Window_GetHeight()) - 2 * y0;
    const auto toX = [&](int32_t x) { return float(x) / float(guiW) * spanX + x0; };
    const auto toY = [&](int32_t y) { return float(y) / float(guiH) * spanY + y0; };
    for (const VirtualButton& b : g_buttons.table) {
        if (!(b.flags & VIRTUAL_BUTTON_SHOWN)) continue;
        WriteRect(out, toX(b.left), toY(b.top), toX(b.right), toY(b.bottom));
        out += 6;
    }
    if (g_buttons.services.endOverlay) g_buttons.services.endOverlay();
}

const std::string& IO_VirtualButtonTexture() { return g_buttons.texture; }

void IO_SaveState(IBuffer* buffer) {
    BufferRecordWriter out(buffer);
    out.WriteS32(kSaveFormat);
    out.WriteS32(IO_VIRTUAL_BUTTONS);
    for (const VirtualButton& b : g_buttons.table) {
        buffer->Write(buffer_s16, BufferOperand::OfInteger(int16_t(b.flags)));
        buffer->Write(buffer_s16, BufferOperand::OfInteger(int16_t(b.id)));
        for (int32_t field : {b.left, b.top, b.right, b.bottom, b.width, b.height, b.u, b.v, b.key, b.button})
            out.WriteS32(field);
    }
}

// The entries are read aside first, so a record that breaks off or counts more entries than the
// table holds leaves the table as it was.
bool IO_LoadState(IBuffer* buffer) {
    BufferRecordReader in(buffer);
    int32_t format = 0, count = 0;
    if (!in.ReadS32(format) || format != kSaveFormat || !in.ReadS32(count)) return false;
    if (count < 0 || count > IO_VIRTUAL_BUTTONS) return false;
    // Starting from the current table means entries past the record's count keep their present
    // values.
    ButtonTable read = g_buttons.table;
    for (int32_t i = 0; i < count; ++i)
        if (!ReadEntry(buffer, read[size_t(i)])) return false;
    g_buttons.table = read;
    return true;
}

void IO_ResetVirtualButtons() {
    g_buttons.table = FreshTable();
    // Without this, the next update would see old touches as changed. The installed services are
    // kept.
    g_buttons.previousHits = 0;
    g_buttons.texture.clear();
}
