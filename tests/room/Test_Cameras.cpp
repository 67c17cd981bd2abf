// Cameras: following a target within borders, room and speed; the 2D test of the matrices and the
// rectangle Apply derives; the table; the camera and view builtins with their error texts and
// their registration order; the window the current room's ports ask for.
#include "room/Test_RoomSupport.h"

#include <cmath>

#include "common/Test_Registry.h"
#include "core/Code_Args.h"
#include "render/GR_Device.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"
#include "room/Function_Camera.h"
#include "room/Room_Camera.h"
#include "room/Room_Services.h"

namespace roomtest {
namespace {

// Checks camera behaviour by comparing numbers, without opening a window. The fixture registers
// the camera builtins and makes an empty 800 x 480 room current, which gives the limits cameras
// are clamped to. Tests then either drive a CCamera directly or go through the builtins by name,
// and read the result from the camera's fields, its matrices or the global g_GRView and
// g_GRDevice. The camera table, the current room and those globals outlive a test, so the
// destructor undoes the first two and tests that read a global first store a value they can
// recognise.
class CameraTest : public RoomTest {
protected:
    CameraTest() {
        Camera_InitFunctions();
        room_.width = 800;
        room_.height = 480;
        Room_SetCurrent(&room_);
    }
    ~CameraTest() override {
        // The current-room pointer is dropped first, because room_ is a member and dies right
        // after this body.
        Room_SetCurrent(nullptr);
        room_.ClearActive();
        // Tests count on an empty table and restarted ids, for instance FindIndex(c) == 2 or a
        // default camera with id 0.
        Camera_ResetState();
    }

    CRoom room_;
};

// One camera following an instance of object 0 along x: its start, the instance's x on each
// frame, and where the camera ends.
struct FollowCase {
    const char* what;
    // A speed of -1 sets no limit: the first case moves 300 in a single update.
    float viewX, viewWidth, border, speed;
    std::vector<float> targetX;
    // The camera's viewX after the last entry of targetX. The same value gives the expected view
    // matrix.
    float expected;
};

TEST_F(CameraTest, ACameraFollowsItsTargetWithinBorderRoomAndSpeed) {
    // The rows by number: floor(400.7) - 100 = 300. In an 800 wide room the right edge decides, so
    // 800 - 1000 = -200. A target at 200 wants 200 + 32 - 200 = 32, but three frames at speed 4
    // reach 12. From 50 the free span is 82 to 218, and 150 lies inside it.
    const FollowCase cases[] = {
        {"a border of half the width centres the floored x", 0, 200, 100, -1, {400.7f}, 300},
        {"a camera wider than the room ends at -200", 0, 1000, 32, -1, {400}, -200},
        {"speed 4 after a jump of 100 moves 4 a frame", 0, 200, 32, 4, {100, 200, 200, 200}, 12},
        {"inside the borders it stays", 50, 200, 32, -1, {150}, 50},
    };
    CInstance* target = room_.CreateInstance(0, 0, 0);
    for (const FollowCase& c : cases) {
        CCamera* camera = CCameraManager::CreateCamera();
        camera->viewX = c.viewX;
        camera->viewWidth = c.viewWidth;
        // As tall as the room, so there is no room to scroll vertically and viewY has to stay 0.
        camera->viewHeight = 480;
        camera->borderX = c.border;
        camera->speedX = camera->speedY = c.speed;
        // This is an object index, which finds the one instance made above. The next test gives an
        // instance id instead.
        camera->target = 0;
        for (float x : c.targetX) {
            target->SetPosition(x, 0);
            camera->Update();
        }
        EXPECT_EQ(camera->viewX, c.expected) << c.what;
        EXPECT_EQ(camera->viewY, 0) << c.what;
        // Rebuilt around the new rectangle: the view matrix looks at its centre.
        EXPECT_EQ(camera->GetViewMat().at(3, 0), -(c.expected + c.viewWidth * 0.5f)) << c.what;
    }
}

TEST_F(CameraTest, ATargetThatIsGoneLeavesTheCameraWhereItIs) {
    // Starts ids far above the object indices, so that the target below stands for one instance
    // and not for an object.
    Room_SetNextInstanceId(100000);
    CInstance* target = room_.CreateInstance(300, 0, 1);
    CCamera* camera = CCameraManager::CreateCamera();
    camera->borderX = 32;
    camera->speedX = camera->speedY = -1;
    camera->viewWidth = 200;
    camera->viewHeight = 480;
    camera->target = target->id;
    // A marked instance no longer counts as a target. At x 300 it is well outside the borders, so
    // a camera that still followed it would move.
    target->marked = true;
    camera->Update();
    EXPECT_EQ(camera->viewX, 0);
    // With the mark gone the same target is followed again, to 300 + 32 - 200 = 132. This shows
    // that the camera kept its target and that the mark alone held it still.
    target->marked = false;
    camera->Update();
    EXPECT_EQ(camera->viewX, 132);
}

TEST_F(CameraTest, AViewMatrixLeavingThePlaneMakesTheCameraNotOrthographicYetApplyDerivesItsRectangle) {
    CCamera* camera = CCameraManager::CreateCamera();
    camera->viewWidth = 320;
    camera->viewHeight = 240;
    // The arguments are the centre of the rectangle: 100 + 320 / 2 = 260 and 50 + 240 / 2 = 170.
    // The camera's viewX and viewY are not set here, so the 100 and 50 expected below can only
    // come from the matrices.
    camera->Build2DView(260, 170);
    EXPECT_TRUE(camera->IsOrthographic());
    camera->Apply();
    EXPECT_FLOAT_EQ(g_GRView.viewX, 100);
    EXPECT_FLOAT_EQ(g_GRView.viewY, 50);
    EXPECT_FLOAT_EQ(g_GRView.viewWidth, 320);
    EXPECT_FLOAT_EQ(g_GRView.viewHeight, 240);
    EXPECT_FLOAT_EQ(g_GRView.viewAngle, 0);

    GR_Matrix tilted = camera->GetViewMat();
    tilted.at(0, 2) = 0.25f;
    camera->SetViewMat(tilted);
    EXPECT_FALSE(camera->IsOrthographic());
    // Values that no derived rectangle has here, so the checks below fail if Apply writes nothing.
    g_GRView.viewX = g_GRView.viewWidth = -1;
    camera->Apply();
    EXPECT_GT(g_GRView.viewWidth, 320);  // the tilt stretches the clip-space line in z
    // The centre stays at 260 while the width grows, so the left edge moves out by half of the
    // growth.
    EXPECT_FLOAT_EQ(g_GRView.viewX, 260 - g_GRView.viewWidth * 0.5f);

    // A perspective projection leaves the rectangle to whoever set it.
    camera->Build3DView(260, 170);
    // This time the -1 must survive, since Apply is expected to write no rectangle.
    g_GRView.viewX = -1;
    camera->Apply();
    EXPECT_EQ(g_GRView.viewX, -1);
}

// A turned camera culls against the same area a legacy view of that angle does.
TEST_F(CameraTest, ATurnedCameraShowsTheAreaOfALegacyViewOfItsAngle) {
    CCamera* camera = CCameraManager::CreateCamera();
    camera->viewX = 100;
    camera->viewY = 50;
    camera->viewWidth = 320;
    camera->viewHeight = 240;
    for (float angle : {30.0f, 90.0f, 200.0f}) {
        camera->angle = angle;
        // Writing the angle field alone leaves the matrices as they were. Apply reads the
        // matrices, so Rebuild has to come between the two.
        camera->Rebuild();
        camera->Apply();
        // Copied, because GR_View_ComputeVisibleArea overwrites the same global rectangle.
        const GR_IntRect seen = g_GRView.viewRect;
        GR_View_ComputeVisibleArea(100, 50, 320, 240, angle);
        const GR_IntRect legacy = g_GRView.viewRect;
        // One pixel of tolerance: the two sides reach their whole numbers through different float
        // arithmetic.
        EXPECT_NEAR(seen.left, legacy.left, 1) << angle;
        EXPECT_NEAR(seen.top, legacy.top, 1) << angle;
        EXPECT_NEAR(seen.right, legacy.right, 1) << angle;
        EXPECT_NEAR(seen.bottom, legacy.bottom, 1) << angle;
    }
}

// A fresh camera's matrices are singular, and scripts may set endless ones: no rectangle comes of
// them, and the one before stays.
TEST_F(CameraTest, MatricesWithoutARectangleLeaveTheViewAsItWas) {
    // A recognisable value that must still be there after each Apply below.
    g_GRView.viewX = 7;
    CCamera* fresh = CCameraManager::CreateCamera();
    fresh->Apply();
    EXPECT_EQ(g_GRView.viewX, 7);
    GR_Matrix endless;
    GR_Matrix_BuildIdentity(endless);
    endless.at(3, 0) = 1e30f;
    fresh->SetViewMat(endless);
    fresh->Apply();
    EXPECT_EQ(g_GRView.viewX, 7);
    endless.at(3, 0) = std::nanf("");
    fresh->SetViewMat(endless);
    fresh->Apply();
    EXPECT_EQ(g_GRView.viewX, 7);
}

TEST_F(CameraTest, TheTableFindsDestroysAndForgetsTheActiveCamera) {
    // Ids are kept instead of pointers, as the test goes on to destroy one of the cameras.
    const int32_t a = CCameraManager::CreateCamera()->id, b = CCameraManager::CreateCamera()->id,
                  c = CCameraManager::CreateCamera()->id;
    EXPECT_EQ(CCameraManager::FindIndex(c), 2);
    EXPECT_EQ(CCameraManager::FindIndex(b), 1);
    CCameraManager::SetActiveCamera(b);
    CCameraManager::SetActiveCamera(99);  // no such camera: unchanged
    EXPECT_EQ(CCameraManager::GetActiveCamera()->id, b);
    // Destroying the active camera leaves no active one; no other camera takes its place.
    CCameraManager::DestroyCamera(b);
    EXPECT_EQ(CCameraManager::GetActiveCamera(), nullptr);
    EXPECT_EQ(CCameraManager::FindIndex(b), -1);
    // The entries after the destroyed one move up, so c goes from index 2 to 1. An index is only
    // good until the next destroy, while an id stays valid.
    EXPECT_EQ(CCameraManager::FindIndex(c), 1);
    EXPECT_EQ(CCameraManager::GetCamera(a)->id, a);
    CCamera* clone = CCameraManager::CloneCamera(c);
    ASSERT_NE(clone, nullptr);
    // The clone gets the next new id. The id of the destroyed b is not handed out again.
    EXPECT_EQ(clone->id, c + 1);
    EXPECT_EQ(CCameraManager::CloneCamera(b), nullptr);
}

// In the layer format each view read gets a camera of its rectangle following its object; a
// run-time copy owns clones, and clearing a room destroys its views' cameras.
TEST_F(CameraTest, LayerFormatViewsGetCamerasThatCopiesCloneAndClearsDestroy) {
    // A global flag, put back to false at the end of the test.
    Layers_InUse = true;
    qxwriter::RoomInfo info;
    info.name = "rm_cameras";
    info.layerFormat = true;
    qxwriter::RoomViewInfo view;
    view.visible = true;
    view.xview = 40, view.yview = 30, view.wview = 320, view.hview = 240;
    view.hborder = 100, view.vborder = 80, view.hspeed = 6, view.vspeed = -1;
    view.object = 1;
    // The same view twice, so that the different camera ids below show one camera per view and not
    // one per distinct rectangle.
    info.views = {view, view};
    ASSERT_EQ(Load({info}, {15, true, 60}), "");
    const CRoom& resource = *Room_Data(0);
    const CCamera* camera = CCameraManager::GetCamera(resource.views[0].camera);
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(resource.views[1].camera, resource.views[0].camera);
    // Only two views were read; a view without a camera holds -1.
    EXPECT_EQ(resource.views[2].camera, -1);
    EXPECT_EQ(camera->viewX, 40);
    EXPECT_EQ(camera->viewHeight, 240);
    EXPECT_EQ(camera->borderX, 100);
    EXPECT_EQ(camera->speedX, 6);
    EXPECT_EQ(camera->speedY, -1);
    EXPECT_EQ(camera->target, 1);
    // The centre of the rectangle, negated: -(40 + 320 / 2) = -200. The matrices are therefore
    // already built when loading ends.
    EXPECT_FLOAT_EQ(camera->GetViewMat().at(3, 0), -200);

    {
        CRoom copy;
        copy.CreateFromTemplate(&resource, true);
        const int32_t clone = copy.views[0].camera;
        EXPECT_NE(clone, resource.views[0].camera);
        ASSERT_NE(CCameraManager::GetCamera(clone), nullptr);
        EXPECT_EQ(CCameraManager::GetCamera(clone)->borderY, 80);
        // Made active so that Clear also has to drop the active camera, not just remove the clone
        // from the table.
        CCameraManager::SetActiveCamera(clone);
        copy.Clear();
        EXPECT_EQ(copy.views[0].camera, -1);
        EXPECT_EQ(CCameraManager::GetCamera(clone), nullptr);
        EXPECT_EQ(CCameraManager::GetActiveCamera(), nullptr);
    }
    // Clearing the copy destroys the clones alone; the resource's own cameras live on for the next
    // copy.
    EXPECT_NE(CCameraManager::GetCamera(resource.views[0].camera), nullptr);
    Layers_InUse = false;
}

// ---- builtins ----

double Real(const char* name, std::initializer_list<double> args) { return Call(name, Reals(args)).real; }

// A counted copy, for Call to release.
ScriptValue Copy(const ScriptValue& value) {
    ScriptValue copy = ScriptValue::OfKind(VALUE_UNDEFINED);
    copy.Assign(value);
    return copy;
}

TEST_F(CameraTest, CameraCreateViewTakesItsDefaults) {
    const int32_t id = int32_t(Real("camera_create_view", {0, 0, 320, 240}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Real("camera_get_view_angle", {double(id)}), 0);
    EXPECT_EQ(Real("camera_get_view_target", {double(id)}), -1);
    EXPECT_EQ(Real("camera_get_view_speed_x", {double(id)}), -1);
    EXPECT_EQ(Real("camera_get_view_speed_y", {double(id)}), -1);
    EXPECT_EQ(Real("camera_get_view_border_x", {double(id)}), 0);
    EXPECT_EQ(Real("camera_get_view_border_y", {double(id)}), 0);
    const CCamera* camera = CCameraManager::GetCamera(id);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsOrthographic());
    // Clip space is 2 wide, from -1 to 1, so 320 room units scale by 2 / 320.
    EXPECT_FLOAT_EQ(camera->GetProjMat().at(0, 0), 2.0f / 320);
    EXPECT_FLOAT_EQ(camera->GetProjMat().at(1, 1), 2.0f / 240);
    // The view matrix moves the centre of the rectangle, (160, 120), to the origin.
    EXPECT_FLOAT_EQ(camera->GetViewMat().at(3, 0), -160);
    EXPECT_FLOAT_EQ(camera->GetViewMat().at(3, 1), -120);
}

TEST_F(CameraTest, MatricesGoInAndOutAsSixteenReals) {
    const double id = Real("camera_create", {});
    ScriptValue row = ScriptValue::OfKind(VALUE_UNDEFINED);
    double values[16] = {};
    for (int32_t i = 0; i < 16; ++i) values[i] = i + 1;
    // One entry short. The call must report it and write nothing: entry (0, 1) would be 2 had the
    // row been copied.
    Result_SetRealRow(row, values, 15);
    // Call releases its arguments, so it gets a counted copy, while row stays with the test for
    // reuse and is freed at the end.
    std::vector<ScriptValue> args{ScriptValue::FromReal(id), Copy(row)};
    Call("camera_set_view_mat", args);
    EXPECT_EQ(Runtime_Error_Text(), "camera_set_view_mat() - must be 16 entries in array");
    EXPECT_EQ(CCameraManager::GetCamera(int32_t(id))->GetViewMat().at(0, 1), 0);

    Result_SetRealRow(row, values, 16);
    args = {ScriptValue::FromReal(id), Copy(row)};
    // The first call left the flag set, and it would hide whether this one succeeds.
    Runtime_Error_ClearFlag();
    Call("camera_set_proj_mat", args);
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_EQ(CCameraManager::GetCamera(int32_t(id))->GetProjMat().at(3, 3), 16);

    // A fresh array back, the projection's entries row-major.
    int32_t get = -1;
    ASSERT_TRUE(Code_Function_Find("camera_get_proj_mat", get));
    ScriptValue idArg = ScriptValue::FromReal(id);
    ScriptValue* pointers[] = {&idArg};
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    // Called directly instead of through Call, because the checks below need the returned array
    // itself with its reference count.
    Code_CallBuiltin(nullptr, nullptr, result, 1, get, pointers);
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(result.arr->rowCount, 1);
    ASSERT_EQ(result.arr->rows[0].length, 16);
    // The fifth value is 5, the start of the second row, which tells row-major from column-major:
    // there it would be 2.
    EXPECT_EQ(result.arr->rows[0].items[4].real, 5);
    // One reference and no owner: the array belongs to the caller alone, and FreePayload below
    // gives it up.
    EXPECT_EQ(result.arr->refCount, 1);
    EXPECT_EQ(result.arr->owner, nullptr);
    result.FreePayload();
    row.FreePayload();
}

TEST_F(CameraTest, ADestroyedCameraAnswersMinusOne) {
    const double id = Real("camera_create_view", {10, 20, 320, 240});
    EXPECT_EQ(Real("camera_get_view_x", {id}), 10);
    Call("camera_destroy", Reals({id}));
    EXPECT_EQ(Real("camera_get_view_x", {id}), -1);
    // The matrix getter also answers the real -1 here, not an array.
    EXPECT_EQ(Real("camera_get_view_mat", {id}), -1);
    // Creating a camera does not make it the default, so there is still none.
    EXPECT_EQ(Real("camera_get_default", {}), -1);
}

TEST_F(CameraTest, SettersMarkTheRectangleChangedAndTheNextUpdateRebuildsIt) {
    const double id = Real("camera_create_view", {0, 0, 320, 240});
    Call("camera_set_view_speed", Reals({id, 3, 4}));
    // Speed is not part of the rectangle, so setting it asks for no rebuild.
    EXPECT_FALSE(CCameraManager::GetCamera(int32_t(id))->rectangleChanged);
    Call("camera_set_view_pos", Reals({id, 100, 50}));
    CCamera* camera = CCameraManager::GetCamera(int32_t(id));
    EXPECT_TRUE(camera->rectangleChanged);
    // Still the old centre: the setter changes the fields and the flag but not the matrices.
    EXPECT_FLOAT_EQ(camera->GetViewMat().at(3, 0), -160);
    camera->Update();
    // Now -(100 + 160) = -260, and -(50 + 120) = -170 for y. The camera has no target, so Update
    // rebuilds for the flag alone.
    EXPECT_FLOAT_EQ(camera->GetViewMat().at(3, 0), -260);
    EXPECT_FLOAT_EQ(camera->GetViewMat().at(3, 1), -170);
}

TEST_F(CameraTest, WrongCountsAndKindsAreReportedByName) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* text;
    };
    // A camera that exists, so the errors come from the arguments and not from an unknown id.
    const double id = Real("camera_create", {});
    // The wording differs between builtins, as in "parameter wrong type" and "parameter has wrong
    // type", and the texts are compared exactly.
    const Case cases[] = {
        {"camera_get_view_x", Reals({id, 1}), "camera_get_view_x() - wrong number of arguments"},
        {"camera_destroy", {Text("a")}, "camera_destroy() - parameter wrong type"},
        {"camera_set_view_pos", {ScriptValue::FromReal(id), Text("a"), ScriptValue::FromReal(0)},
         "camera_set_view_pos() - parameter has wrong type"},
        {"camera_get_view_mat", {Text("a")}, "camera_get_view_mat() - parameter has wrong type"},
        {"camera_set_view_mat", Reals({id, 1}), "camera_set_view_mat() - parameter wrong type"},
        {"camera_create", Reals({1}), "camera_create() - doesn't take any arguments"},
        {"camera_create_view", Reals({0, 0, 320}), "camera_create_view() - must have at least 4 arguments"},
        {"camera_create_view", {ScriptValue::FromReal(0), Text("a"), ScriptValue::FromReal(1), ScriptValue::FromReal(1)},
         "camera_create_view() - parameter wrong type"},
    };
    for (const Case& c : cases) {
        Runtime_Error_ClearFlag();
        const Answer answer = Call(c.name, c.args);
        EXPECT_TRUE(Runtime_Error_Flag()) << c.name;
        EXPECT_EQ(Runtime_Error_Text(), c.text);
        // A wrong call is reported but does not end the game; it answers -1.
        EXPECT_FALSE(Runtime_Error_CapturedFatal()) << c.name;
        EXPECT_EQ(answer.real, -1) << c.name;
    }
    // Ids go up by one, so a camera made by one of the failed calls would have taken id + 1.
    EXPECT_EQ(CCameraManager::GetCamera(int32_t(id) + 1), nullptr);  // nothing was created
}

TEST_F(CameraTest, ViewBuiltinsRoundAndTakeStrayIndicesAsViewZero) {
    // Reals are rounded before use: 0.6 becomes 1 and shows the view, 0.4 becomes 0 and hides it,
    // and 12.6 becomes port 13.
    Call("view_set_visible", Reals({0, 0.6}));
    EXPECT_TRUE(room_.views[0].visible);
    Call("view_set_visible", Reals({0, 0.4}));
    EXPECT_FALSE(room_.views[0].visible);
    Call("view_set_xport", Reals({3, 12.6}));
    EXPECT_EQ(room_.views[3].xport, 13);
    // Marks view 0, so that the answers for indices 9 and -1 show which view was read.
    room_.views[0].xport = 77;
    EXPECT_EQ(Real("view_get_xport", {9}), 77);
    EXPECT_EQ(Real("view_get_xport", {-1}), 77);
    // No camera 5 exists. The view stores the id without looking it up.
    Call("view_set_camera", Reals({1, 5}));
    EXPECT_EQ(Real("view_get_camera", {1}), 5);
}

TEST_F(CameraTest, TheDefaultCameraIsOneThatExists) {
    // Supplies the default camera that a reset table lacks; being the first one made, it has id 0.
    Camera_PrepareForImage(true);
    const double first = Real("camera_get_default", {});
    EXPECT_EQ(first, 0);
    const double other = Real("camera_create", {});
    // No camera has id 42, so the default stays as it was.
    Call("camera_set_default", Reals({42}));
    EXPECT_EQ(Real("camera_get_default", {}), first);
    Call("camera_set_default", Reals({other}));
    EXPECT_EQ(Real("camera_get_default", {}), other);
    // Works through the default camera: it takes on the rectangle and becomes the active one, as
    // the next checks show.
    Camera_ApplyViewRect(10, 20, 300, 200, 0);
    EXPECT_EQ(Real("camera_get_active", {}), other);
    EXPECT_EQ(Real("camera_get_view_width", {other}), 300);
    // The value comes back out of float matrices, so it is compared with a small tolerance.
    EXPECT_NEAR(g_GRView.viewY, 20, 1e-3);
}

TEST(CameraRegistration, AllFortySevenNamesRegisterInOrderWithFlagOne) {
    Runner_ResetModules();
    Camera_InitFunctions();
    // The order matters as much as the names: each builtin must sit at the index of the first one
    // plus its place in this list, so a new name inserted in the middle shifts all that follow.
    const char* names[] = {
        "camera_create", "camera_create_view", "camera_destroy", "camera_apply", "camera_get_active",
        "camera_get_default", "camera_set_default", "camera_set_view_mat", "camera_set_proj_mat",
        "camera_set_update_script", "camera_set_begin_script", "camera_set_end_script", "camera_set_view_pos",
        "camera_set_view_size", "camera_set_view_speed", "camera_set_view_border", "camera_set_view_angle",
        "camera_set_view_target", "camera_get_view_mat", "camera_get_proj_mat", "camera_get_update_script",
        "camera_get_begin_script", "camera_get_end_script", "camera_get_view_x", "camera_get_view_y",
        "camera_get_view_width", "camera_get_view_height", "camera_get_view_speed_x", "camera_get_view_speed_y",
        "camera_get_view_border_x", "camera_get_view_border_y", "camera_get_view_angle", "camera_get_view_target",
        "view_get_camera", "view_get_visible", "view_get_xport", "view_get_yport", "view_get_wport",
        "view_get_hport", "view_get_surface_id", "view_set_camera", "view_set_visible", "view_set_xport",
        "view_set_yport", "view_set_wport", "view_set_hport", "view_set_surface_id",
    };
    ASSERT_EQ(std::size(names), 47u);
    const int32_t first = qxtest::FindBuiltin(names[0]).index;
    ASSERT_GE(first, 0);
    for (size_t i = 0; i < std::size(names); ++i) {
        const qxtest::BuiltinEntry entry = qxtest::FindBuiltin(names[i]);
        EXPECT_EQ(entry.index, first + int32_t(i)) << names[i];
        EXPECT_EQ(entry.flag, 1) << names[i];
    }
    Runner_ResetModules();
}

// ---- the window for the room's ports ----

TEST_F(CameraTest, TheWindowTakesTheExtentOfTheVisiblePorts) {
    struct Case {
        const char* what;
        bool viewsEnabled;
        std::vector<GR_IntRect> ports;  // left, top, width, height of visible views
        // A width of 0 stands for no exact expectation; the loop then only asks for more than 8.
        int32_t width, height;
    };
    // The extent runs to the far edge of the ports: 300 + 300 = 600 wide and 200 high. In the last
    // row 2147483000 + 2147483000 does not fit in 32 signed bits, and the window must still come
    // out wider than the minimum of 8.
    const Case cases[] = {
        {"one 4 x 4 port asks for the smallest window", true, {{0, 0, 4, 4}}, 8, 8},
        {"two ports side by side", true, {{0, 0, 300, 200}, {300, 0, 300, 200}}, 600, 200},
        {"no views: the room", false, {{0, 0, 300, 200}}, 800, 480},
        {"ports from scripts may be huge", true, {{2147483000, 0, 2147483000, 10}}, 0, 10},
    };
    for (const Case& c : cases) {
        room_.viewsEnabled = c.viewsEnabled;
        // The rows share room_, so views switched on by an earlier row have to be hidden first.
        for (RoomView& view : room_.views) view.visible = false;
        for (size_t v = 0; v < c.ports.size(); ++v) {
            RoomView& view = room_.views[v];
            view.visible = true;
            view.xport = c.ports[v].left;
            view.yport = c.ports[v].top;
            // In this table the right and bottom fields hold a width and a height, not edges.
            view.wport = c.ports[v].right;
            view.hport = c.ports[v].bottom;
        }
        // No row expects 1 x 1, so a size that was never updated fails the checks.
        g_GRDevice.width = g_GRDevice.height = 1;
        Room_UpdateWindowSize();
        if (c.width > 0) EXPECT_EQ(g_GRDevice.width, c.width) << c.what;
        else EXPECT_GT(g_GRDevice.width, 8) << c.what;
        EXPECT_EQ(g_GRDevice.height, c.height) << c.what;
    }
}

}  // namespace
}  // namespace roomtest
