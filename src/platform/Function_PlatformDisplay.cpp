// The display, GUI and pointer groups of the platform family: the GUI size, pointer devices,
// the window's focus, the application surface switches and virtual keys.
#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "input/IO_Checks.h"
#include "input/IO_Main.h"
#include "input/IO_VirtualButtons.h"
#include "platform/Function_PlatformRoutines.h"
#include "platform/Platform_Gui.h"
#include "render/GR_AppSurface.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"

namespace {

// The upper bound is exclusive: the last good device is IO_DEVICES - 1. Negative numbers are
// refused as well, since a script may pass any integer.
bool IsPointerDevice(int32_t device) { return device >= 0 && device < IO_DEVICES; }

// The entry of a handle (id + 1); null, with the runtime error, for an illegal one.
VirtualButton* ButtonOfHandle(const ScriptValue* args) {
    // Handles are one above the entry's id, so handle 1 is entry 0 and handle 0 asks for entry -1.
    // F_VirtualKeyAdd adds the same one when it hands the handle out; the two must change
    // together.
    VirtualButton* button = IO_GetVirtualButton(Arg_GetInt32(args, 0) - 1);
    // The null still goes back after the report, so the delete, show and hide routines each test
    // the pointer before they use it.
    if (!button) Error_ReportRuntime("Illegal virtual key handle", false);
    return button;
}

}  // namespace

// ---- GUI size ----

void F_DisplaySetGuiSize(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SetGuiSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    Result_SetReal(result, 0);
}

void F_DisplaySetGuiMaximise(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // The first two values default to 1. The last two start as a marker and not as 0, so the
    // platform layer can tell an offset the script left out from one it set to 0.
    float values[4] = {1, 1, PLATFORM_GUI_OFFSET_UNSET, PLATFORM_GUI_OFFSET_UNSET};
    // Only the arguments actually given replace the defaults, and those past the fourth are
    // ignored. With (2, 3), argc is 2 and the values become 2, 3, unset, unset.
    for (int32_t i = 0; i < argc && i < 4; ++i) values[i] = Arg_GetFloat(args, i);
    Platform_SetGuiMaximise(values[0], values[1], values[2], values[3]);
}

void F_DisplayGetGuiWidth(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GuiWidth());
}

void F_DisplayGetGuiHeight(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_GuiHeight());
}

// ---- pointer devices ----

void F_DeviceMouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The script gives the device first and the button second, while the input layer takes the
    // button before the device, so the two reads are crossed on purpose. The pressed and released
    // variants below cross them in the same way and differ only in the edge they ask for.
    Result_SetBool(result, IO_CheckMouseButton(IO_Edge::Held, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}

void F_DeviceMouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, IO_CheckMouseButton(IO_Edge::Pressed, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}

void F_DeviceMouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, IO_CheckMouseButton(IO_Edge::Released, Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}

void F_DeviceMouseX(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, GR_Window_GetMouseRoomX(Arg_GetInt32(args, 0)));
}

void F_DeviceMouseY(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, GR_Window_GetMouseRoomY(Arg_GetInt32(args, 0)));
}

// Devices beyond 9 are at (0, 0).
void F_DeviceMouseRawX(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    int32_t x, y;
    // One call fills both coordinates, and this routine keeps x while its twin below keeps y.
    // Neither variable has a value before the call.
    IO_MousePosition(Arg_GetInt32(args, 0), x, y);
    Result_SetReal(result, x);
}

void F_DeviceMouseRawY(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    int32_t x, y;
    IO_MousePosition(Arg_GetInt32(args, 0), x, y);
    Result_SetReal(result, y);
}

// No result for a device beyond 0..9.
void F_DeviceMouseXToGui(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    // For any other device the result slot is left as it was: no zero is written and no error is
    // reported.
    if (IsPointerDevice(device)) Result_SetReal(result, Platform_PointerToGuiX(device));
}

void F_DeviceMouseYToGui(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    if (IsPointerDevice(device)) Result_SetReal(result, Platform_PointerToGuiY(device));
}

// ---- the window and the application surface ----

void F_WindowHasFocus(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The order matters: && stops at the first false, so the window is asked whether it is active
    // only when there is one. Without a window the answer is false.
    Result_SetBool(result, GR_Window_Exists() && GR_Window_IsActive());
}

void F_AppSurfaceEnable(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The switch is read as a real and turns on only above 0.5: 1 and 0.6 enable, while 0.5, 0 and
    // negative numbers disable.
    GR_AppSurface_Enable(Arg_GetReal(args, 0) > 0.5);
}

void F_AppSurfaceDrawEnable(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Drawing is a switch of its own with the same threshold. F_AppSurfaceIsEnabled reports the
    // enabled field, which is set apart from this one in the interface used here.
    GR_AppSurface_DrawEnable(Arg_GetReal(args, 0) > 0.5);
}

void F_AppSurfaceIsEnabled(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetBool(result, GR_AppSurface().enabled);
}

void F_ApplicationGetPosition(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // The rectangle is fetched once, so the four numbers belong to the same moment. They are edges
    // and not a size: the third and fourth are right and bottom, and a script must subtract to get
    // width and height.
    const GR_DisplayRect rect = GR_Window_GetDisplayRect();
    const double values[4] = {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    Result_SetRealRow(result, values, 4);
}

// ---- virtual keys ----

// In use and not drawn until shown; no result when every entry is taken.
void F_VirtualKeyAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The free entry is looked up by index and then fetched. When none is free the fetch gives
    // null, and the routine leaves before anything is written.
    const int32_t index = IO_FindFreeVirtualButton();
    VirtualButton* button = IO_GetVirtualButton(index);
    if (!button) return;
    button->left = Arg_GetInt32(args, 0);
    button->top = Arg_GetInt32(args, 1);
    button->width = Arg_GetInt32(args, 2);
    button->height = Arg_GetInt32(args, 3);
    // The far edges are stored beside the size, so they must be kept in step with it: left 10 and
    // width 50 give right 60.
    button->right = button->left + button->width;
    button->bottom = button->top + button->height;
    button->u = button->v = 0;
    button->key = Arg_GetInt32(args, 4);
    button->button = 0;
    // A plain assignment, not an OR, so flags left by an earlier user of the entry are cleared,
    // the shown bit among them. F_VirtualKeyShow has to set that bit before the key is drawn.
    button->flags = VIRTUAL_BUTTON_IN_USE;
    // The entry with id 0 gives handle 1. ButtonOfHandle takes the one off again.
    Result_SetReal(result, button->id + 1);
}

void F_VirtualKeyDelete(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (VirtualButton* button = ButtonOfHandle(args)) IO_DeleteVirtualButton(button->id);
}

void F_VirtualKeyShow(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (VirtualButton* button = ButtonOfHandle(args)) button->flags |= VIRTUAL_BUTTON_SHOWN;
}

void F_VirtualKeyHide(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Only the shown bit is cleared, so the entry stays in use and the key can be shown again. The
    // cast brings the mask, which ~ computes as an int, back to the width of the flags.
    if (VirtualButton* button = ButtonOfHandle(args)) button->flags &= uint16_t(~VIRTUAL_BUTTON_SHOWN);
}
