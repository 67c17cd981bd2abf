/*
 * Lets scripts query, edit, copy, delete and draw path resources by index. Simple queries and
 * edits go through two templates, F_PathGet and F_PathEdit: the template looks up the path in
 * argument 0, and a one-line adapter reads the remaining arguments and calls the matching CPath
 * method. No path pointer is kept between calls, so an index is looked up afresh each time.
 * Operations that can fail in a way the script should hear about have routines of their own, which
 * report the failure.
 */
#include "room/Function_Path.h"

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "room/Room_Path.h"

namespace {

// Argument 0 is the path, so an adapter's own arguments start at 1.
int32_t I(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }
// Rounds the script's real to float. Time reads its factor with Arg_GetReal instead, to multiply
// at full precision first.
float F(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }

// Callers count on this returning: F_PathDuplicate, F_PathAssign and F_PathDelete set their answer
// after it, and F_DrawPath needs its own return.
void Report(const char* text) { Error_ReportRuntime(text, false); }

// ---- queries: the path is argument 0; a missing path answers `Missing` ----

using PathQuery = double (*)(const CPath& path, const ScriptValue* args);

// Query is fixed at compile time, so each instance is an ordinary routine that a table row can
// point to. With the default, path_get_length answers -1 for a missing path; path_get_closed
// passes 0 and so answers as for an open path.
template <PathQuery Query, int Missing = -1>
void F_PathGet(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The null test happens here, before the query runs, which is why the queries can take a
    // reference and need no check.
    const CPath* path = Path_Data(I(args, 0));
    Result_SetReal(result, path ? Query(*path, args) : double(Missing));
}

double Length(const CPath& p, const ScriptValue*) { return p.GetLength(); }
// The product is formed in double and then rounded to float before it is widened again. A product
// of 0.1 thus reaches the script as about 0.1000000015; dropping the cast would change answers in
// the last digits.
double Time(const CPath& p, const ScriptValue* args) { return float(double(p.GetTime()) * Arg_GetReal(args, 1)); }
double Kind(const CPath& p, const ScriptValue*) { return p.GetKind(); }
double Closed(const CPath& p, const ScriptValue*) { return p.GetClosed() ? 1 : 0; }
double Precision(const CPath& p, const ScriptValue*) { return p.GetPrecision(); }
double Number(const CPath& p, const ScriptValue*) { return p.GetCount(); }
// The three point queries take a whole point number in argument 1; X, Y and Speed below take a
// float there.
double PointX(const CPath& p, const ScriptValue* args) { return p.GetPoint(I(args, 1)).x; }
double PointY(const CPath& p, const ScriptValue* args) { return p.GetPoint(I(args, 1)).y; }
double PointSpeed(const CPath& p, const ScriptValue* args) { return p.GetPoint(I(args, 1)).speed; }
double X(const CPath& p, const ScriptValue* args) { return p.GetX(F(args, 1)); }
double Y(const CPath& p, const ScriptValue* args) { return p.GetY(F(args, 1)); }
double Speed(const CPath& p, const ScriptValue* args) { return p.GetSpeed(F(args, 1)); }

// Passes the index itself and needs no CPath, so it does not go through F_PathGet.
void F_PathExists(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetBool(result, Path_Exists(I(args, 0)));
}

// Serves both path_name and path_get_name. It works on the index, so the -1 of F_PathGet plays no
// part here.
void F_PathName(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result.SetString(Path_Name(I(args, 0)));
}

// ---- edits: the path is argument 0; a missing path is left alone ----

using PathEdit = void (*)(CPath& path, const ScriptValue* args);

// The result parameter has no name because an edit writes no answer. A missing path gives no
// report either, unlike the routines of the list below.
template <PathEdit Edit>
void F_PathEdit(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    if (CPath* path = Path_Data(I(args, 0))) Edit(*path, args);
}

void SetKind(CPath& p, const ScriptValue* args) { p.SetKind(I(args, 1)); }
void SetClosed(CPath& p, const ScriptValue* args) { p.SetClosed(Arg_GetBool(args, 1)); }
void SetPrecision(CPath& p, const ScriptValue* args) { p.SetPrecision(I(args, 1)); }
void AddPoint(CPath& p, const ScriptValue* args) { p.AddPoint(F(args, 1), F(args, 2), F(args, 3)); }
// The point number comes first, so the three floats sit one argument later than in AddPoint.
// ChangePoint has the same layout.
void InsertPoint(CPath& p, const ScriptValue* args) { p.InsertPoint(I(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
void ChangePoint(CPath& p, const ScriptValue* args) { p.ChangePoint(I(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
void DeletePoint(CPath& p, const ScriptValue* args) { p.DeletePoint(I(args, 1)); }
void ClearPoints(CPath& p, const ScriptValue*) { p.Clear(); }
void Reverse(CPath& p, const ScriptValue*) { p.Reverse(); }
void Mirror(CPath& p, const ScriptValue*) { p.Mirror(); }
void Flip(CPath& p, const ScriptValue*) { p.Flip(); }
void Rotate(CPath& p, const ScriptValue* args) { p.Rotate(F(args, 1)); }
void Rescale(CPath& p, const ScriptValue* args) { p.Scale(F(args, 1), F(args, 2)); }
void ShiftBy(CPath& p, const ScriptValue* args) { p.Shift(F(args, 1), F(args, 2)); }

// ---- the list ----

void F_PathAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) { Result_SetReal(result, Path_Add()); }

// A negative index means failure. The script then gets 0 after the report, not the -1 of the
// queries: -1 becomes 0, while 7 stays 7.
void F_PathDuplicate(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t index = Path_Duplicate(I(args, 0));
    if (index < 0) Report("Trying to duplicate non-existing path.");
    Result_SetReal(result, index < 0 ? 0 : index);
}

void F_PathAssign(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const bool assigned = Path_Assign(I(args, 0), I(args, 1));
    if (!assigned) Report("Error assigning a path.");
    Result_SetBool(result, assigned);
}

void F_PathAppend(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    CPath* target = Path_Data(I(args, 0));
    const CPath* source = Path_Data(I(args, 1));
    // The target is tested first, so when both paths are missing only the first message appears.
    // No answer is written in any case.
    if (!target) Report("Appending to non-existing path.");
    else if (!source) Report("Appending a non-existing path.");
    else target->Append(source);
}

void F_PathDelete(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const bool deleted = Path_Delete(I(args, 0));
    if (!deleted) Report("Trying to delete non-existing path.");
    Result_SetBool(result, deleted);
}

// (path, x, y, absolute): an absolute path is drawn where it lies, whatever x and y say.
void F_DrawPath(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const CPath* path = Path_Data(I(args, 0));
    // Drawing reports a missing path, whereas the edits pass over it in silence.
    if (!path) {
        Report("Trying to drawn non-existing path.");
        return;
    }
    if (Arg_GetBool(args, 3)) path->Draw(0, 0, true);
    else path->Draw(F(args, 1), F(args, 2), false);
}

// The first number is the argument count, with the path included. No routine here checks argc, so
// the count must cover the highest argument an adapter reads: ChangePoint reads up to argument 4,
// hence 5. The last number is 0 on the queries and 1 on the rows that change something.
const BuiltinRegistration kPathBuiltins[] = {
    {"path_name", F_PathName, 1, 0},
    {"path_exists", F_PathExists, 1, 0},
    {"path_get_name", F_PathName, 1, 0},
    {"path_get_length", F_PathGet<Length>, 1, 0},
    {"path_get_time", F_PathGet<Time>, 2, 0},
    {"path_get_kind", F_PathGet<Kind>, 1, 0},
    {"path_get_closed", F_PathGet<Closed, 0>, 1, 0},
    {"path_get_precision", F_PathGet<Precision>, 1, 0},
    {"path_get_number", F_PathGet<Number>, 1, 0},
    {"path_get_point_x", F_PathGet<PointX>, 2, 0},
    {"path_get_point_y", F_PathGet<PointY>, 2, 0},
    {"path_get_point_speed", F_PathGet<PointSpeed>, 2, 0},
    {"path_get_x", F_PathGet<X>, 2, 0},
    {"path_get_y", F_PathGet<Y>, 2, 0},
    {"path_get_speed", F_PathGet<Speed>, 2, 0},
    {"path_set_kind", F_PathEdit<SetKind>, 2, 1},
    {"path_set_closed", F_PathEdit<SetClosed>, 2, 1},
    {"path_set_precision", F_PathEdit<SetPrecision>, 2, 1},
    {"path_add", F_PathAdd, 0, 1},
    {"path_duplicate", F_PathDuplicate, 1, 1},
    {"path_assign", F_PathAssign, 2, 1},
    {"path_append", F_PathAppend, 2, 1},
    {"path_delete", F_PathDelete, 1, 1},
    {"path_add_point", F_PathEdit<AddPoint>, 4, 1},
    {"path_insert_point", F_PathEdit<InsertPoint>, 5, 1},
    {"path_change_point", F_PathEdit<ChangePoint>, 5, 1},
    {"path_delete_point", F_PathEdit<DeletePoint>, 2, 1},
    {"path_clear_points", F_PathEdit<ClearPoints>, 1, 1},
    {"path_reverse", F_PathEdit<Reverse>, 1, 1},
    {"path_mirror", F_PathEdit<Mirror>, 1, 1},
    {"path_flip", F_PathEdit<Flip>, 1, 1},
    {"path_rotate", F_PathEdit<Rotate>, 2, 1},
    {"path_rescale", F_PathEdit<Rescale>, 3, 1},
    {"path_shift", F_PathEdit<ShiftBy>, 3, 1},
};

}  // namespace

// Counts on the graphics family being registered already, since draw_path is replaced here and not
// added.
void Path_RegisterBuiltins() {
    Code_Function_AddAll(kPathBuiltins);
    // draw_path keeps its place in the graphics family, which registers before the resources and
    // sits below the rooms; its routine comes from here.
    Code_Function_Replace("draw_path", F_DrawPath);
}
