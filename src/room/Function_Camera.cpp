// The camera and view builtins. The camera builtins answer -1 unless they have something to
// answer; a wrong argument count or kind is shown as a non-fatal error, and an id naming no camera
// is no error: the builtin does nothing.
#include "room/Function_Camera.h"

#include <cmath>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "room/Room_Camera.h"
#include "room/Room_Run.h"

namespace {

using Args = ScriptValue*;

// Which words a builtin reports a non-real argument with.
constexpr const char* kWrongType = "() - parameter wrong type";
// Two wordings exist for the same failure; the builtin passes the one it reports with, so they are
// not interchangeable.
constexpr const char* kHasWrongType = "() - parameter has wrong type";

// Puts the running builtin's name in front of the suffix, which lets shared helpers and templates
// report under the name the script called.
void ShowError(const char* suffix) {
    Error_Show((std::string(Code_CurrentBuiltinName()) + suffix).c_str(), false);
}

// Tests the kind without converting, so a string holding a number is refused. Code after this
// check may read `.real` directly.
bool Real(const ScriptValue& arg) { return arg.Kind() == VALUE_REAL; }

// The common checks: the count, every argument a real (the second an array where `matrix`), and
// the camera the first names; null when any fails (after the report) or no camera has the id.
CCamera* CameraArg(ScriptValue& result, int32_t argc, Args args, int32_t expected, const char* typeText,
                   bool matrix = false) {
    // Set before any check, so each early return already answers -1. Setters that succeed leave it
    // there too; getters overwrite it.
    Result_SetReal(result, -1);
    // The count is settled before the loop, which makes args[0] and the later fixed indices of the
    // callers valid.
    if (argc != expected) {
        ShowError("() - wrong number of arguments");
        return nullptr;
    }
    // The whole list is checked before the camera is looked up, so a wrong kind is reported even
    // when the id names no camera.
    for (int32_t i = 0; i < argc; ++i) {
        const bool ok = matrix && i == 1 ? args[i].Kind() == VALUE_ARRAY : Real(args[i]);
        if (!ok) {
            ShowError(typeText);
            return nullptr;
        }
    }
    // A null from here is silent, in contrast to the failures above.
    return CCameraManager::GetCamera(Value_RealToInt32(args[0].real));
}

// Raises the flag and never clears it; passing false keeps a change that is already pending.
void ApplyRectangleChange(CCamera& camera, bool changesRectangle) {
    if (changesRectangle) camera.rectangleChanged = true;
}

// ---- creation and the table ----

void F_CameraCreate(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args) {
    // Checked here and not by CameraArg, since there is no camera argument to look up.
    if (argc != 0) {
        ShowError("() - doesn't take any arguments");
        return Result_SetReal(result, -1);
    }
    Result_SetReal(result, CCameraManager::CreateCamera()->id);
}

// (x, y, width, height [, angle, target, speed x, speed y, border x, border y])
void F_CameraCreateView(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    Result_SetReal(result, -1);
    if (argc < 4) return ShowError("() - must have at least 4 arguments");
    if (argc > 10) return ShowError("() - wrong number of arguments");
    for (int32_t i = 0; i < argc; ++i)
        if (!Real(args[i])) return ShowError(kWrongType);
    // Optional arguments fall back one by one from the right. With five arguments, index 4 reads
    // the given angle, while index 5 is past the end and yields its fallback.
    const auto arg = [&](int32_t i, double fallback) { return i < argc ? args[i].real : fallback; };
    // Created only after all checks have passed, so a refused call leaves no stray camera in the
    // table.
    CCamera* camera = CCameraManager::CreateCamera();
    camera->viewX = Value_RealToFloat(args[0].real);
    camera->viewY = Value_RealToFloat(args[1].real);
    camera->viewWidth = Value_RealToFloat(args[2].real);
    camera->viewHeight = Value_RealToFloat(args[3].real);
    camera->angle = Value_RealToFloat(arg(4, 0));
    // Without a target argument the field becomes -1, and both speeds below default to -1 as well,
    // while the angle and the borders default to 0.
    camera->target = Value_RealToInt32(arg(5, -1));
    camera->speedX = Value_RealToFloat(arg(6, -1));
    camera->speedY = Value_RealToFloat(arg(7, -1));
    camera->borderX = Value_RealToFloat(arg(8, 0));
    camera->borderY = Value_RealToFloat(arg(9, 0));
    // The view is built around the centre of the rectangle, not its corner: x 100 with width 640
    // gives 420, and y 50 with height 360 gives 230. The rectangle fields must be set before this.
    camera->Build2DView(camera->viewX + camera->viewWidth * 0.5f, camera->viewY + camera->viewHeight * 0.5f);
    Result_SetReal(result, camera->id);
}

void F_CameraDestroy(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // The answer stays -1 whether a camera was destroyed or not.
    if (CCamera* camera = CameraArg(result, argc, args, 1, kWrongType)) CCameraManager::DestroyCamera(camera->id);
}

void F_CameraApply(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 1, kWrongType)) camera->Apply();
}

void F_CameraGetActive(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    const CCamera* active = CCameraManager::GetActiveCamera();
    // No active camera is a normal state and answers -1.
    Result_SetReal(result, active ? active->id : -1);
}

void F_CameraGetDefault(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    // The stored default is looked up again, because its id may no longer name a camera; then -1
    // is answered instead of the stale id.
    Result_SetReal(result, CCameraManager::GetCamera(Camera_GetDefault()) ? Camera_GetDefault() : -1);
}

void F_CameraSetDefault(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    const int32_t id = Arg_GetInt32(args, 0);
    // An id without a camera leaves the previous default in force.
    if (CCameraManager::GetCamera(id)) Camera_SetDefault(id);
}

// ---- matrices ----

// (camera, array): the array's first row, 16 reals row-major, as the view matrix (else the
// projection). Both failures are reported under the builtin's own name.
template <bool View>
void F_CameraSetMatrix(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    // The last argument makes CameraArg accept an array as the second value; otherwise it would
    // insist on a real.
    CCamera* camera = CameraArg(result, argc, args, 2, kWrongType, true);
    if (!camera) return;
    const ScriptArray* array = args[1].arr;
    const std::string name = Code_CurrentBuiltinName();
    // The row count must be tested before rows[0] is touched.
    if (!array || array->rowCount < 1) {
        return Error_ReportRuntime((name + "() - array invalid (has it been created properly?)").c_str(), false);
    }
    const ScriptArrayRow& row = array->rows[0];
    // Exactly 16 is required: a longer row is refused as well as a shorter one. Rows after the
    // first are ignored.
    if (row.length != 16) return Error_ReportRuntime((name + "() - must be 16 entries in array").c_str(), false);
    GR_Matrix matrix;
    // The entries are converted through AsReal and not checked for their kind, unlike the
    // arguments themselves. The matrix is filled completely before the camera is touched.
    for (int32_t i = 0; i < 16; ++i) matrix.m[i] = Value_RealToFloat(row.items[i].AsReal());
    if (View) camera->SetViewMat(matrix);
    else camera->SetProjMat(matrix);
}

// The getter is a template argument, so one body serves both the view and the projection matrix.
template <const GR_Matrix& (CCamera::*Get)() const>
void F_CameraGetMatrix(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    const CCamera* camera = CameraArg(result, argc, args, 1, kHasWrongType);
    if (!camera) return;
    const GR_Matrix& matrix = (camera->*Get)();
    double values[16];
    // Entries keep their positions, so index i here matches index i taken by F_CameraSetMatrix.
    for (int32_t i = 0; i < 16; ++i) values[i] = matrix.m[i];
    Result_SetRealRow(result, values, 16);
}

// ---- fields ----

template <auto Field>
void F_CameraGet(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    if (const CCamera* camera = CameraArg(result, argc, args, 1, kWrongType))
        Result_SetReal(result, double(camera->*Field));
}

// For the integer fields: the three scripts and the target. None of them touches the view
// rectangle, so no change is flagged.
template <auto Field>
void F_CameraSetWhole(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 2, kWrongType))
        camera->*Field = Value_RealToInt32(args[1].real);
}

// ChangesRectangle is fixed per table entry. The angle uses true, so turning the view counts as a
// change just as moving it does.
template <auto Field, bool ChangesRectangle>
void F_CameraSetOne(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 2, kHasWrongType);
    if (!camera) return;
    camera->*Field = Value_RealToFloat(args[1].real);
    ApplyRectangleChange(*camera, ChangesRectangle);
}

// Sets two fields in one call, in the order of the template arguments. Position and size flag the
// rectangle; speed and border do not. No matrix is built here.
template <auto First, auto Second, bool ChangesRectangle>
void F_CameraSetPair(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 3, kHasWrongType);
    if (!camera) return;
    camera->*First = Value_RealToFloat(args[1].real);
    camera->*Second = Value_RealToFloat(args[2].real);
    ApplyRectangleChange(*camera, ChangesRectangle);
}

// ---- views of the current room ----

// Indices outside 0-7 address view 0; null without a current room.
RoomView* ViewArg(Args args) {
    // Without a room the view builtins do nothing, and the getters then leave result as it was;
    // they have no -1 to fall back on as the camera builtins do.
    CRoom* room = Room_Current();
    if (!room) return nullptr;
    const int32_t index = Arg_GetInt32(args, 0);
    // Both -1 and 8 end up at view 0, so a setter given a bad index changes view 0.
    return &room->views[index >= 0 && index < ROOM_SLOT_COUNT ? index : 0];
}

// Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
// 4.
int32_t Rounded(Args args) { return Value_RealToInt32(std::nearbyint(Arg_GetReal(args, 1))); }

template <auto Field>
void F_ViewGet(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    if (const RoomView* view = ViewArg(args)) Result_SetReal(result, double(view->*Field));
}

template <auto Field>
void F_ViewSet(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    // Stored fields are whole numbers, so the value is rounded first and not cut off: 319.7 is
    // stored as 320.
    if (RoomView* view = ViewArg(args)) view->*Field = Rounded(args);
}

void F_ViewSetVisible(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    // The value is already whole when compared, so 1 and above show the view. 0.6 rounds to 1 and
    // shows it, 0.5 rounds to 0 and hides it, and negative values hide it.
    if (RoomView* view = ViewArg(args)) view->visible = Rounded(args) > 0.5;
}

// camera_create_view is entered with BUILTIN_ARGS_ANY because the routine itself checks for 4 to
// 10 arguments. The view routines ignore argc, so their counts here must cover what they read:
// index 0 for getters, index 1 as well for setters. Entries are registered in this order.
const BuiltinRegistration kCameraBuiltins[] = {
    {"camera_create", F_CameraCreate, 0, 1},
    {"camera_create_view", F_CameraCreateView, BUILTIN_ARGS_ANY, 1},
    {"camera_destroy", F_CameraDestroy, 1, 1},
    {"camera_apply", F_CameraApply, 1, 1},
    {"camera_get_active", F_CameraGetActive, 0, 1},
    {"camera_get_default", F_CameraGetDefault, 0, 1},
    {"camera_set_default", F_CameraSetDefault, 1, 1},
    {"camera_set_view_mat", F_CameraSetMatrix<true>, 2, 1},
    {"camera_set_proj_mat", F_CameraSetMatrix<false>, 2, 1},
    {"camera_set_update_script", F_CameraSetWhole<&CCamera::updateScript>, 2, 1},
    {"camera_set_begin_script", F_CameraSetWhole<&CCamera::beginScript>, 2, 1},
    {"camera_set_end_script", F_CameraSetWhole<&CCamera::endScript>, 2, 1},
    {"camera_set_view_pos", F_CameraSetPair<&CCamera::viewX, &CCamera::viewY, true>, 3, 1},
    {"camera_set_view_size", F_CameraSetPair<&CCamera::viewWidth, &CCamera::viewHeight, true>, 3, 1},
    {"camera_set_view_speed", F_CameraSetPair<&CCamera::speedX, &CCamera::speedY, false>, 3, 1},
    {"camera_set_view_border", F_CameraSetPair<&CCamera::borderX, &CCamera::borderY, false>, 3, 1},
    {"camera_set_view_angle", F_CameraSetOne<&CCamera::angle, true>, 2, 1},
    {"camera_set_view_target", F_CameraSetWhole<&CCamera::target>, 2, 1},
    {"camera_get_view_mat", F_CameraGetMatrix<&CCamera::GetViewMat>, 1, 1},
    {"camera_get_proj_mat", F_CameraGetMatrix<&CCamera::GetProjMat>, 1, 1},
    {"camera_get_update_script", F_CameraGet<&CCamera::updateScript>, 1, 1},
    {"camera_get_begin_script", F_CameraGet<&CCamera::beginScript>, 1, 1},
    {"camera_get_end_script", F_CameraGet<&CCamera::endScript>, 1, 1},
    {"camera_get_view_x", F_CameraGet<&CCamera::viewX>, 1, 1},
    {"camera_get_view_y", F_CameraGet<&CCamera::viewY>, 1, 1},
    {"camera_get_view_width", F_CameraGet<&CCamera::viewWidth>, 1, 1},
    {"camera_get_view_height", F_CameraGet<&CCamera::viewHeight>, 1, 1},
    {"camera_get_view_speed_x", F_CameraGet<&CCamera::speedX>, 1, 1},
    {"camera_get_view_speed_y", F_CameraGet<&CCamera::speedY>, 1, 1},
    {"camera_get_view_border_x", F_CameraGet<&CCamera::borderX>, 1, 1},
    {"camera_get_view_border_y", F_CameraGet<&CCamera::borderY>, 1, 1},
    {"camera_get_view_angle", F_CameraGet<&CCamera::angle>, 1, 1},
    {"camera_get_view_target", F_CameraGet<&CCamera::target>, 1, 1},
    {"view_get_camera", F_ViewGet<&RoomView::camera>, 1, 1},
    {"view_get_visible", F_ViewGet<&RoomView::visible>, 1, 1},
    {"view_get_xport", F_ViewGet<&RoomView::xport>, 1, 1},
    {"view_get_yport", F_ViewGet<&RoomView::yport>, 1, 1},
    {"view_get_wport", F_ViewGet<&RoomView::wport>, 1, 1},
    {"view_get_hport", F_ViewGet<&RoomView::hport>, 1, 1},
    {"view_get_surface_id", F_ViewGet<&RoomView::surfaceId>, 1, 1},
    {"view_set_camera", F_ViewSet<&RoomView::camera>, 2, 1},
    {"view_set_visible", F_ViewSetVisible, 2, 1},
    {"view_set_xport", F_ViewSet<&RoomView::xport>, 2, 1},
    {"view_set_yport", F_ViewSet<&RoomView::yport>, 2, 1},
    {"view_set_wport", F_ViewSet<&RoomView::wport>, 2, 1},
    {"view_set_hport", F_ViewSet<&RoomView::hport>, 2, 1},
    {"view_set_surface_id", F_ViewSet<&RoomView::surfaceId>, 2, 1},
};

}  // namespace

// The table is handed over as a whole, so a new builtin needs just its entry above.
void Camera_InitFunctions() { Code_Function_AddAll(kCameraBuiltins); }
