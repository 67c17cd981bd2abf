/*
 * Lets scripts look up, add, delete and edit timelines by index. The routines do not look at the
 * argument count; they read arguments by position and rely on the counts in the table at the end.
 * Those that work on moments fetch the timeline anew on each call: for a missing one the edits do
 * nothing and the queries answer -1.
 */
#include "room/Function_TimeLine.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "room/Room_TimeLine.h"

namespace {

int32_t I(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }

CTimeLine* Timeline(const ScriptValue* args) { return TimeLine_Data(I(args, 0)); }

void F_TimeLineName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(TimeLine_Name(I(args, 0)));
}

void F_TimeLineExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, TimeLine_Exists(I(args, 0)));
}

void F_TimeLineAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, TimeLine_Add());
}

void F_TimeLineDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const bool deleted = TimeLine_Delete(I(args, 0));
    // The delete itself tells whether the timeline existed, so no separate test comes before it;
    // the script gets false as well as the error.
    if (!deleted) Error_ReportRuntime("Trying to delete non-existing timeline.", false);
    Result_SetBool(result, deleted);
}

// The result is left untouched, here and in the other moment edits, so a script learns nothing
// from it about a missing timeline.
void F_TimeLineMomentClear(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (CTimeLine* timeline = Timeline(args)) timeline->DeleteMoment(I(args, 1));
}

void F_TimeLineClear(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (CTimeLine* timeline = Timeline(args)) timeline->Clear();
}

void F_TimeLineMomentAdd(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    dbg_printf("timeline_moment_add :: deprecated function\n");
}

// A step that already holds a moment keeps it as it is.
void F_TimeLineMomentAddScript(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (CTimeLine* timeline = Timeline(args)) timeline->InsertMoment(I(args, 1), I(args, 2));
}

void F_TimeLineSize(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CTimeLine* timeline = Timeline(args);
    Result_SetReal(result, timeline ? timeline->GetCount() : -1);
}

void F_TimeLineMaxMoment(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CTimeLine* timeline = Timeline(args);
    // GetTime takes a position, not a step: with three moments it is asked for position 2. That is
    // the largest step only while moments are kept in step order. With no moments the position is
    // -1, which GetTime has to handle.
    Result_SetReal(result, timeline ? timeline->GetTime(timeline->GetCount() - 1) : -1);
}

// Each count has to cover the highest argument its routine reads: timeline_moment_add_script reads
// arguments 0 to 2 and so needs 3.
const BuiltinRegistration kTimeLineBuiltins[] = {
    {"timeline_name", F_TimeLineName, 1, 0},
    {"timeline_exists", F_TimeLineExists, 1, 0},
    {"timeline_get_name", F_TimeLineName, 1, 0},
    {"timeline_add", F_TimeLineAdd, 0, 1},
    {"timeline_delete", F_TimeLineDelete, 1, 1},
    {"timeline_moment_clear", F_TimeLineMomentClear, 2, 1},
    {"timeline_clear", F_TimeLineClear, 1, 1},
    {"timeline_moment_add", F_TimeLineMomentAdd, 3, 1},
    {"timeline_moment_add_script", F_TimeLineMomentAddScript, 3, 1},
    {"timeline_size", F_TimeLineSize, 1, 1},
    {"timeline_max_moment", F_TimeLineMaxMoment, 1, 1},
};

}  // namespace

void TimeLine_RegisterBuiltins() { Code_Function_AddAll(kTimeLineBuiltins); }
