// The global list, first part: the running script's arguments, the fixed values, and the room and
// game values. The rest follows in Variable_GlobalRoom.cpp and Variable_GlobalState.cpp.
#include <string>

#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Game_Globals.h"
#include "core/Script_Table.h"
#include "data/File_Temp.h"
#include "image/Image_Data.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"
#include "os/OS_Files.h"
#include "platform/Platform_Services.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_Startup.h"
#include "runner/Variable_Lists.h"
#include "runner/Variable_Support.h"

namespace {
// Bounds writes through the argument array; reads are bounded by the number of arguments passed.
constexpr int32_t kArgumentSlots = 16;
constexpr int32_t kNoOne = -4;
constexpr int32_t ev_no_more_lives = 6;
constexpr int32_t ev_no_more_health = 9;

std::string g_workingDirectory;
// Tells a directory that was set and came out empty from one not set yet; the string alone can't
// show the difference.
bool g_workingDirectorySet = false;

// ---- arguments ----

bool GV_ArgumentRelative(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, g_ActionRelative); }

// Stricter than argument0 and its siblings: an index outside the provided arguments is reported
// before undefined is stored. With two arguments, indices 0 and 1 read their values, while 2 and
// -1 report the error.
bool GV_Argument(CInstance*, int32_t index, ScriptValue* out) {
    const ScriptArguments& arguments = Script_CurrentArguments();
    if (index < 0 || index >= arguments.count) {
        Error_ReportRuntime("illegal access of argument, argument is not provided to script", true);
        return Variable_PutValue(out, ScriptValue::OfKind(VALUE_UNDEFINED));
    }
    out->Assign(arguments.values[index]);
    return true;
}

// The index is checked against the 16 slots and not against the provided count, so the decision
// about a slot past that count rests with Script_ArgumentSlotForWrite. When it gives no slot, the
// write is refused.
bool SV_Argument(CInstance*, int32_t index, ScriptValue* value) {
    ScriptValue* slot = Script_ArgumentSlotForWrite(Variable_Slot(index, kArgumentSlots));
    if (!slot) return false;
    slot->Assign(*value);
    return true;
}

// argument0 ... argument15: past the provided arguments they read undefined, without an error.
template <int32_t N>
bool GV_ArgumentN(CInstance*, int32_t index, ScriptValue* out) {
    const ScriptArguments& arguments = Script_CurrentArguments();
    if (N >= arguments.count) return Variable_PutValue(out, ScriptValue::OfKind(VALUE_UNDEFINED));
    // N picks the argument and index the element inside it, so argument0[3] reads element 3 of the
    // first argument.
    ScriptValue_GetElement(*out, arguments.values[N], index);
    return true;
}

// Writes one element of argument N in place. The slot itself is handed to ScriptValue_SetElement,
// so the other elements aren't rebuilt here.
template <int32_t N>
bool SV_ArgumentN(CInstance*, int32_t index, ScriptValue* value) {
    ScriptValue* slot = Script_ArgumentSlotForWrite(N);
    if (!slot) return false;
    ScriptValue_SetElement(*slot, *value, index);
    return true;
}

// The same count that bounds the reads above, not the 16 slots.
bool GV_ArgumentCount(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, Script_CurrentArguments().count);
}

// ---- fixed values ----

bool GV_DebugMode(CInstance*, int32_t, ScriptValue* out) {
    // The header bit is inverted: bit 0 clear reads as 1, set reads as 0. The other bits play no
    // part, so a byte of 2 gives 1 and a byte of 3 gives 0.
    return Variable_PutReal(out, (Runner_Image().header.debugByte & 1) == 0 ? 1.0 : 0.0);
}
bool GV_PointerInvalid(CInstance*, int32_t, ScriptValue* out) {
    // An address with all bits set, which keeps it distinct from the null pointer that
    // pointer_null returns.
    return Variable_PutValue(out, ScriptValue::FromPointer(reinterpret_cast<void*>(~uintptr_t(0))));
}
bool GV_PointerNull(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutValue(out, ScriptValue::FromPointer(nullptr));
}
bool GV_Undefined(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutValue(out, ScriptValue::OfKind(VALUE_UNDEFINED));
}
bool GV_Null(CInstance*, int32_t, ScriptValue* out) { return Variable_PutValue(out, ScriptValue::OfKind(VALUE_NULL)); }

// ---- room and game ----

bool GV_Room(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, Room_CurrentIndex); }
// The index isn't stored here. The request goes to Command_RoomGoto, and reads keep returning
// Room_CurrentIndex until that changes.
bool SV_Room(CInstance*, int32_t, ScriptValue* value) {
    Command_RoomGoto(Variable_Round(Variable_Real(value)));
    return true;
}
bool GV_RoomFirst(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, Room_First()); }
bool GV_RoomLast(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, Room_Last()); }

bool GV_TransitionKind(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, Transition_Kind); }
// Room transitions are not drawn, so a kind other than none would promise what never happens.
bool SV_TransitionKind(CInstance*, int32_t, ScriptValue* value) {
    Transition_Kind = Variable_Round(Variable_Real(value));
    dbg_printf("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
               "SV_TransitionKind() .\n");
    Transition_Kind = 0;
    return true;
}
bool GV_TransitionSteps(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, 0); }
// Reports success though nothing is stored, so the assignment isn't refused; reads stay 0.
bool SV_TransitionSteps(CInstance*, int32_t, ScriptValue*) { return true; }

bool GV_Score(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, g_RunnerGlobals.score); }
bool SV_Score(CInstance*, int32_t, ScriptValue* value) {
    g_RunnerGlobals.score = Variable_Round(Variable_Real(value));
    return true;
}

bool GV_Lives(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, g_RunnerGlobals.lives); }
// The event is raised only when lives cross from above 0 to below 1: going from 1 to 0 raises it,
// going from 0 to -1 doesn't, so further writes at the bottom don't repeat it. The new value is
// stored first, so whatever the event runs already reads it.
bool SV_Lives(CInstance*, int32_t, ScriptValue* value) {
    const double old = g_RunnerGlobals.lives;
    g_RunnerGlobals.lives = Variable_Round(Variable_Real(value));
    if (old > 0 && g_RunnerGlobals.lives < 1) Event_PerformAll(ev_other, ev_no_more_lives);
    return true;
}

bool GV_Health(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, g_RunnerGlobals.health); }
// Follows the same crossing rule as lives but doesn't round, so a drop from 1 to 0.4 raises
// nothing and a later drop to 0 does. Here too the store must come before the event.
bool SV_Health(CInstance*, int32_t, ScriptValue* value) {
    const double old = g_RunnerGlobals.health;
    g_RunnerGlobals.health = Variable_Real(value);
    if (old > 0 && g_RunnerGlobals.health <= 0) Event_PerformAll(ev_other, ev_no_more_health);
    return true;
}

bool GV_GameId(CInstance*, int32_t, ScriptValue* out) { return Variable_PutReal(out, g_RunnerGlobals.gameId); }
bool GV_GameGuid(CInstance*, int32_t, ScriptValue* out) { return Variable_PutText(out, ""); }
bool GV_GameDisplayName(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutText(out, Runner_Image().header.productName.c_str());
}
bool GV_GameProjectName(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutText(out, Runner_Image().header.displayName.c_str());
}
bool GV_GameSaveId(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutText(out, Runner_GetSavePrePend().c_str());
}
bool GV_WorkingDirectory(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutText(out, g_workingDirectory.c_str());
}
bool GV_TempDirectory(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutText(out, File_GetTempDirectory().c_str());
}
bool GV_ProgramDirectory(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutText(out, OS_ProgramDirectory().c_str());
}

// Counts the active list only; deactivated instances are left out, and without a room the count is
// 0.
bool GV_InstanceCount(CInstance*, int32_t, ScriptValue* out) {
    return Variable_PutReal(out, Room_Current() ? Room_Current()->active.count : 0);
}
// Walks the active list from its head, index steps along, so a script loop over all the indices
// costs quadratic time. With three active instances, index 2 gives the last one's id and index 3
// runs off the end. That case, a negative index and a missing room all read as kNoOne, -4.
bool GV_InstanceId(CInstance*, int32_t index, ScriptValue* out) {
    const CInstance* instance = Room_Current() && index >= 0 ? Room_Current()->active.head : nullptr;
    for (int32_t i = 0; instance && i < index; ++i) instance = instance->m_pNext;
    return Variable_PutReal(out, instance ? instance->id : kNoOne);
}

// Taking N once for both functions keeps a row from reading one argument and writing another.
template <int32_t N>
constexpr VariableRow ArgumentRow(const char* name) {
    return {name, GV_ArgumentN<N>, SV_ArgumentN<N>};
}

// A null third entry means the variable has no setter.
const VariableRow kArguments[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    ArgumentRow<0>("argument0"),
    ArgumentRow<1>("argument1"),
    ArgumentRow<2>("argument2"),
    ArgumentRow<3>("argument3"),
    ArgumentRow<4>("argument4"),
    ArgumentRow<5>("argument5"),
    ArgumentRow<6>("argument6"),
    ArgumentRow<7>("argument7"),
    ArgumentRow<8>("argument8"),
    ArgumentRow<9>("argument9"),
    ArgumentRow<10>("argument10"),
    ArgumentRow<11>("argument11"),
    ArgumentRow<12>("argument12"),
    ArgumentRow<13>("argument13"),
    ArgumentRow<14>("argument14"),
    ArgumentRow<15>("argument15"),
    {"argument_count", GV_ArgumentCount, nullptr},
};

const VariableRow kFixedAndGame[] = {
    {"debug_mode", GV_DebugMode, nullptr},
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"null", GV_Null, nullptr},
    {"room", GV_Room, SV_Room},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"transition_kind", GV_TransitionKind, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_guid", GV_GameGuid, nullptr},
    {"game_display_name", GV_GameDisplayName, nullptr},
    {"game_project_name", GV_GameProjectName, nullptr},
    {"game_save_id", GV_GameSaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
};
}  // namespace

// The needs-instance flag is shared state that stays cleared across all the registrations in
// between, including those of the room fields, the runner state and the platform. A new global
// list belongs before the flag is set again; added after that, it would be registered as needing
// an instance.
void Variable_RegisterGlobalList() {
    // None of these depends on the instance it is read through.
    Variable_BuiltIn_SetNeedsInstance(false);
    Variable_AddRows(kArguments);
    Variable_AddRows(kFixedAndGame);
    Variable_RegisterRoomFields();
    Variable_RegisterGlobalState();
    Platform_RegisterVariables();
    Variable_BuiltIn_SetNeedsInstance(true);
}

// Freeing first lets this run again without piling new rows on the old ones. The instance list
// goes in before the global list touches the needs-instance flag, and since that function leaves
// the flag set, a repeated call registers the instance list under the set flag as well.
void Variable_BuiltIn_Init() {
    Variable_BuiltIn_Free();
    Variable_RegisterInstanceList();
    Variable_RegisterGlobalList();
}

// The first call decides; later ones are ignored until Variable_ResetWorkingDirectory. A null path
// is treated as an empty one.
void Variable_SetWorkingDirectory(const char* gamePath) {
    if (g_workingDirectorySet) return;
    // Set before the path is examined, so a path without a separator also uses up the one call and
    // leaves the directory empty.
    g_workingDirectorySet = true;
    const std::string path = gamePath ? gamePath : "";
    size_t separator = path.rfind('/');
    // The backslash is looked for only when the path has no forward slash at all.
    if (separator == std::string::npos) separator = path.rfind('\\');
    if (separator == std::string::npos) {
        g_workingDirectory.clear();
        return;
    }
    // The added 1 keeps the separator, so a file name can be appended directly:
    // /games/demo/data.win gives /games/demo/.
    g_workingDirectory = path.substr(0, separator + 1);
    const std::string rule(73, '#');
    dbg_printf("%s\n", rule.c_str());
    dbg_printf("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory.c_str());
    dbg_printf("%s\n", rule.c_str());
}

// A reference to the shared string, so a later set or reset changes what the caller holds.
const std::string& Variable_GetWorkingDirectory() { return g_workingDirectory; }

// Both must go: with the flag left set, the next Variable_SetWorkingDirectory would return at once
// and the directory would stay empty.
void Variable_ResetWorkingDirectory() {
    g_workingDirectory.clear();
    g_workingDirectorySet = false;
}
