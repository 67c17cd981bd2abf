// The global list, second part: fields of the current run-time room, its eight background slots and
// its eight view slots. Without a current room these read nothing and take nothing.
#include "assets/Asset_Services.h"
#include "core/Error_Runtime.h"
#include "core/Timing_Clock.h"
#include "image/Image_Data.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"
#include "runner/Variable_Lists.h"
#include "runner/Variable_Support.h"

namespace {

// Decides where room_speed is kept: in the game timer when this is true, in the current room
// otherwise.
bool NewerFrameTiming() { return Runner_Image().version2; }

// ---- one field of the room or of a slot, by its type ----

void StoreField(bool& field, double value) { field = Variable_Flag(value); }
// The field's type picks the overload, so changing a member's type in the room structures also
// changes how script writes are converted. These are non-const references, so a field of a type
// without an overload here fails to compile instead of being converted silently.
void StoreField(int32_t& field, double value) { field = Variable_Round(value); }
void StoreField(uint32_t& field, double value) { field = Variable_RoundU32(value); }
void StoreField(float& field, double value) { field = Value_RealToFloat(value); }

// The member is a template argument so that each field gets a plain function that fits a table
// row. The room test short-circuits: without a room the member isn't touched, out stays as it was
// and the read fails.
template <auto Member>
bool GV_RoomField(CInstance*, int32_t, ScriptValue* out) {
    return Room_Current() && Variable_PutReal(out, Variable_FieldReal(Room_Current()->*Member));
}
template <auto Member>
bool SV_RoomField(CInstance*, int32_t, ScriptValue* value) {
    if (!Room_Current()) return false;
    StoreField(Room_Current()->*Member, Variable_Real(value));
    return true;
}

// Slots is a room's slot array (backgrounds or views), Member a field of one slot.
template <auto Slots, auto Member>
bool GV_SlotField(CInstance*, int32_t index, ScriptValue* out) {
    if (!Room_Current()) return false;
    // The script's index passes through Variable_Slot, with the slot count as its limit, before it
    // reaches the array; view_xview[2] ends at views[2].xview.
    const auto& slot = (Room_Current()->*Slots)[Variable_Slot(index, ROOM_SLOT_COUNT)];
    return Variable_PutReal(out, Variable_FieldReal(slot.*Member));
}
// Takes the same path to the slot as the getter, then lets StoreField convert by the member's
// type.
template <auto Slots, auto Member>
bool SV_SlotField(CInstance*, int32_t index, ScriptValue* value) {
    if (!Room_Current()) return false;
    StoreField((Room_Current()->*Slots)[Variable_Slot(index, ROOM_SLOT_COUNT)].*Member, Variable_Real(value));
    return true;
}

template <auto Member>
constexpr VariableRow RoomRow(const char* name) {
    return {name, GV_RoomField<Member>, SV_RoomField<Member>};
}
// Fixes the slot array for both functions, so a row names only the member and can't read a
// background while writing a view.
template <auto Member>
constexpr VariableRow BackgroundRow(const char* name) {
    return {name, GV_SlotField<&CRoom::backgrounds, Member>, SV_SlotField<&CRoom::backgrounds, Member>};
}
template <auto Member>
constexpr VariableRow ViewRow(const char* name) {
    return {name, GV_SlotField<&CRoom::views, Member>, SV_SlotField<&CRoom::views, Member>};
}

// ---- fields with their own rules ----

bool GV_RoomCaption(CInstance*, int32_t, ScriptValue* out) {
    return Room_Current() && Variable_PutText(out, Room_Current()->caption.c_str());
}
// A value that isn't a string clears the caption and still counts as written, unlike the score
// display's captions, which refuse it. The null test matters because a std::string can't be
// assigned from a null pointer.
bool SV_RoomCaption(CInstance*, int32_t, ScriptValue* value) {
    if (!Room_Current()) return false;
    const char* text = value->Kind() == VALUE_STRING ? value->GetText() : nullptr;
    Room_Current()->caption = text ? text : "";
    return true;
}

// With the newer timing the rate comes from the timer and can be read without a room; with the
// older one a missing room makes the read fail.
bool GV_RoomSpeed(CInstance*, int32_t, ScriptValue* out) {
    if (NewerFrameTiming()) return Variable_PutReal(out, g_GameTimer.GetRate());
    return Room_Current() && Variable_PutReal(out, Room_Current()->speed);
}
bool SV_RoomSpeed(CInstance*, int32_t, ScriptValue* value) {
    const double speed = Variable_Real(value);
    // Tests the rounded speed, so 0.2 is refused like 0 although it is positive. The check comes
    // before either store, so neither the timer nor the room is handed a refused speed, and the
    // error is reported even when there is no room.
    if (Variable_Round(speed) <= 0) {
        Error_ReportRuntime("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (NewerFrameTiming()) {
        g_GameTimer.SetRate(speed);
        return true;
    }
    if (!Room_Current()) return false;
    Room_Current()->speed = Value_RealToInt32(speed);
    return true;
}

// The view room drawing is drawing; 0 outside the views.
bool GV_ViewCurrent(CInstance*, int32_t, ScriptValue* out) {
    // Comes from the drawing state and not from the room, so unlike its neighbours it also answers
    // without a current room.
    return Variable_PutReal(out, RoomDraw_ViewState().currentView);
}

// The size of the background resource a slot shows; 0 when it shows none.
template <int32_t (CBackground::*Size)() const>
bool GV_BackgroundSize(CInstance*, int32_t index, ScriptValue* out) {
    if (!Room_Current()) return false;
    // This is the resource's own size; the slot's xscale and yscale aren't applied.
    const CBackground* background =
        Background_Get(Room_Current()->backgrounds[Variable_Slot(index, ROOM_SLOT_COUNT)].index);
    return Variable_PutReal(out, background ? (background->*Size)() : 0);
}

// Both spellings of colour name the same member, so a write through one is read back through the
// other. Rows made by the helpers can be written; view_current and the two background sizes have
// no setter, since they are derived from other state.
const VariableRow kRoomFields[] = {
    RoomRow<&CRoom::width>("room_width"),
    RoomRow<&CRoom::height>("room_height"),
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    RoomRow<&CRoom::persistent>("room_persistent"),
    RoomRow<&CRoom::colour>("background_color"),
    RoomRow<&CRoom::colour>("background_colour"),
    RoomRow<&CRoom::showColour>("background_showcolor"),
    RoomRow<&CRoom::showColour>("background_showcolour"),
    RoomRow<&CRoom::viewsEnabled>("view_enabled"),
    {"view_current", GV_ViewCurrent, nullptr},

    BackgroundRow<&RoomBackground::visible>("background_visible"),
    BackgroundRow<&RoomBackground::foreground>("background_foreground"),
    BackgroundRow<&RoomBackground::htiled>("background_htiled"),
    BackgroundRow<&RoomBackground::vtiled>("background_vtiled"),
    BackgroundRow<&RoomBackground::index>("background_index"),
    BackgroundRow<&RoomBackground::blend>("background_blend"),
    BackgroundRow<&RoomBackground::x>("background_x"),
    BackgroundRow<&RoomBackground::y>("background_y"),
    BackgroundRow<&RoomBackground::xscale>("background_xscale"),
    BackgroundRow<&RoomBackground::yscale>("background_yscale"),
    BackgroundRow<&RoomBackground::hspeed>("background_hspeed"),
    BackgroundRow<&RoomBackground::vspeed>("background_vspeed"),
    BackgroundRow<&RoomBackground::alpha>("background_alpha"),
    {"background_width", GV_BackgroundSize<&CBackground::GetWidth>, nullptr},
    {"background_height", GV_BackgroundSize<&CBackground::GetHeight>, nullptr},

    ViewRow<&RoomView::visible>("view_visible"),
    ViewRow<&RoomView::xview>("view_xview"),
    ViewRow<&RoomView::yview>("view_yview"),
    ViewRow<&RoomView::wview>("view_wview"),
    ViewRow<&RoomView::hview>("view_hview"),
    ViewRow<&RoomView::angle>("view_angle"),
    ViewRow<&RoomView::xport>("view_xport"),
    ViewRow<&RoomView::yport>("view_yport"),
    ViewRow<&RoomView::wport>("view_wport"),
    ViewRow<&RoomView::hport>("view_hport"),
    ViewRow<&RoomView::hborder>("view_hborder"),
    ViewRow<&RoomView::vborder>("view_vborder"),
    ViewRow<&RoomView::hspeed>("view_hspeed"),
    ViewRow<&RoomView::vspeed>("view_vspeed"),
    ViewRow<&RoomView::object>("view_object"),
    ViewRow<&RoomView::surfaceId>("view_surface_id"),
    ViewRow<&RoomView::camera>("view_camera"),
};
}  // namespace

// Called by Variable_RegisterGlobalList while the needs-instance flag is cleared. Called
// elsewhere, it would add the rows under whatever the flag then holds.
void Variable_RegisterRoomFields() { Variable_AddRows(kRoomFields); }
