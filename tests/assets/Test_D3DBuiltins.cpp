// The 3D builtin families through the call gate: which names each kind of image registers, the
// script matrices and their stack, the frustum's sphere test, the light table, the d3d_* settings
// and models, and a scene set up only through builtins, read back on OpenGL.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "assets/Function_D3D.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Screenshot.h"
#include "core/Code_Builtins.h"
#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "core/Stream_Memory.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/File_Manage.h"
#include "data/Test_FileFixture.h"
#include "render/GR_Model.h"
#include "render/GR_State.h"
#include "render/GR_Transform.h"
#include "render/Test_RenderSupport.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

// Builds an argument list of plain numbers, so integers, flags and colours all reach the builtins
// as reals.
std::vector<ScriptValue> Nums(std::initializer_list<double> values) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(Num(v));
    return args;
}

double Real(const char* name, std::initializer_list<double> values = {}) { return Call(name, Nums(values)).Real(); }

// The first row of an array result.
std::vector<double> Row(const Call& call) {
    // Anything other than an array with at least one row gives an empty vector, so comparing the
    // result of a failed call with expected values fails the test without reading a missing row.
    std::vector<double> out;
    const ScriptValue& v = call.Result();
    if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return out;
    for (int32_t i = 0; i < v.arr->rows[0].length; ++i) out.push_back(v.arr->rows[0].items[i].real);
    return out;
}

// A script array of the values, owned by the caller's call.
ScriptValue Array(const std::vector<double>& values) {
    // The value starts as undefined because Result_SetRealRow turns it into a one-row array, the
    // same shape that Row reads back.
    ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
    Result_SetRealRow(v, values.data(), int32_t(values.size()));
    return v;
}

std::vector<double> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Empties the function table and registers again for one kind of image, then lists the names in
// order of registration. Layers_InUse has to be set before D3D_RegisterBuiltins, which picks the
// groups by it, and it stays set afterwards, so callers put it back to false themselves.
std::vector<std::string> RegisteredNames(bool newerFormat, std::vector<uint8_t>* flags = nullptr) {
    Code_Function_Free();
    Layers_InUse = newerFormat;
    D3D_RegisterBuiltins();
    std::vector<std::string> names;
    for (int32_t i = 0;; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argCount = 0;
        uint8_t flag = 0;
        Code_Function_GetInfo(i, name, routine, argCount, flag);
        // A null name marks the end of the table, which is why the loop needs no count.
        if (!name) break;
        names.push_back(name);
        if (flags) flags->push_back(flag);
    }
    return names;
}

// The order matters, since the list is compared element by element. These names come last among
// the older builtins and first among the newer ones.
const std::vector<std::string> kEveryImage = {
    "matrix_get", "matrix_set", "matrix_build_identity", "matrix_build", "matrix_build_lookat",
    "matrix_build_projection_ortho", "matrix_build_projection_perspective",
    "matrix_build_projection_perspective_fov", "matrix_multiply", "matrix_transform_vertex", "frustum_build",
    "frustum_test_sphere", "draw_texture_flush", "draw_flush"};

// On the recording device, which keeps the matrices set.
class D3DBuiltins : public rendertest::RecordingTest {
protected:
    // The device is started before any builtin can touch it, and the 3D state is reset so that
    // settings of an earlier test do not show. With capture on, a report is kept as text with a
    // fatal mark, which the tests then read through Report and Runtime_Error_CapturedFatal.
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
        D3D_ResetState();
        RegisteredNames(newer_);
        Runtime_Error_SetCapture(true);
    }
    // Undoes what the tests share through globals: the pending report, the function table, the 3D
    // state, the data structures made by scripts and the image kind. The base class goes last, the
    // reverse of SetUp.
    void TearDown() override {
        Runtime_Error_Reset();
        Code_Function_Free();
        D3D_ResetState();
        DS_ResetState();
        Layers_InUse = false;
        RecordingTest::TearDown();
    }
    // The last report: its text, and whether it was fatal.
    static std::string Report() { return Runtime_Error_Flag() ? Runtime_Error_Text() : std::string(); }

    // Read in SetUp to choose the names, so a derived fixture has to change it in its constructor;
    // its own SetUp body would come too late if it called this one first.
    bool newer_ = true;
};

class D3DOlderBuiltins : public D3DBuiltins {
protected:
    D3DOlderBuiltins() { newer_ = false; }
};

// Models saved to and loaded from a sandboxed save area and bundle.
class D3DModels : public FileLayerTest {
protected:
    // The stream reader is pointed at File_ReadFound so that loading a model goes through the
    // sandboxed file layer. TearDown clears it again before that layer is taken down.
    void SetUp() override {
        FileLayerTest::SetUp();
        CStream_SetFileReader(File_ReadFound);
        RegisteredNames(false);
    }
    void TearDown() override {
        Code_Function_Free();
        D3D_ResetState();
        CStream_SetFileReader(nullptr);
        FileLayerTest::TearDown();
    }
};

TEST(D3DRegistration, EachKindOfImageRegistersItsGroupsInOrderWithTheirFlags) {
    std::vector<uint8_t> flags;
    const std::vector<std::string> older = RegisteredNames(false, &flags);
    // 87 names belong to the older image alone and 14 to both kinds, 101 together. The indices
    // below pin the places where groups start or end.
    ASSERT_EQ(older.size(), 87u + kEveryImage.size());
    EXPECT_EQ(older.front(), "d3d_start");
    EXPECT_EQ(older[9], "d3d_primitive_begin");
    EXPECT_EQ(older[80], "d3d_light_define_ambient");
    EXPECT_EQ(older[84], "d3d_set_lighting");
    EXPECT_EQ(older[85], "Tarrow_EnableAlphaBlend");
    EXPECT_EQ(older[86], "draw_enable_alphablend");
    EXPECT_EQ(std::vector<std::string>(older.begin() + 87, older.end()), kEveryImage);
    for (size_t i = 0; i < older.size(); ++i) {
        // Four names carry flag 0 and the rest carry 1, so a name added to the older groups is
        // expected to have 1 unless it is listed here.
        const bool zero = older[i] == "draw_flush" || older[i] == "draw_texture_flush" ||
                          older[i] == "draw_enable_alphablend" || older[i] == "Tarrow_EnableAlphaBlend";
        EXPECT_EQ(flags[i], zero ? 0 : 1) << older[i];
    }
    int32_t id = 0;
    EXPECT_FALSE(Code_Function_Find("matrix_stack_push", id));
    EXPECT_FALSE(Code_Function_Find("draw_light_get", id));

    const std::vector<std::string> newer = RegisteredNames(true);
    EXPECT_EQ(std::vector<std::string>(newer.begin(), newer.begin() + 14), kEveryImage);
    // After the 14 shared names, the checks at 14, 20 and 62 mark off stretches of 6, 42 and 8
    // names, 56 in all. Adding a builtin shifts the later indices.
    ASSERT_EQ(newer.size(), 14u + 56u);
    EXPECT_EQ(newer[14], "matrix_stack_push");
    EXPECT_EQ(newer[20], "gpu_set_blendenable");
    EXPECT_EQ(newer[61], "gpu_get_state");
    EXPECT_EQ(newer[62], "draw_light_define_ambient");
    EXPECT_EQ(newer.back(), "draw_get_lighting");
    EXPECT_FALSE(Code_Function_Find("d3d_start", id));
    EXPECT_FALSE(Code_Function_Find("d3d_light_enable", id));
    Code_Function_Free();
    Layers_InUse = false;
}

TEST_F(D3DBuiltins, MatricesAreBuiltMultipliedAndTransformPoints) {
    std::vector<double> expected = Identity();
    // A matrix is 16 numbers, row after row, with the translation in elements 12 to 14, the start
    // of the last row.
    expected[12] = 10, expected[13] = 20, expected[14] = 30;
    EXPECT_EQ(Row(Call("matrix_build", Nums({10, 20, 30, 0, 0, 0, 1, 1, 1}))), expected);
    EXPECT_EQ(Row(Call("matrix_build_identity", {})), Identity());

    // Translation first, then scaling by 2: (1, 1, 1) goes to (4, 6, 8), not (3, 4, 5).
    std::vector<double> translation = Identity(), scaling = Identity();
    translation[12] = 1, translation[13] = 2, translation[14] = 3;
    scaling[0] = scaling[5] = scaling[10] = 2;
    // Points are treated as row vectors, so the first factor acts first. (1, 1, 1) moves to (2, 3,
    // 4) and is then doubled to (4, 6, 8); the reverse order would double it to (2, 2, 2) and then
    // move it to (3, 4, 5).
    Call product("matrix_multiply", {Array(translation), Array(scaling)});
    std::vector<double> both = Row(product);
    std::vector<ScriptValue> args = {Array(both)};
    for (ScriptValue v : Nums({1, 1, 1})) args.push_back(v);
    EXPECT_EQ(Row(Call("matrix_transform_vertex", std::move(args))), (std::vector<double>{4, 6, 8}));

    // matrix_get hands back what matrix_set stored.
    Call("matrix_set", {Num(2), Array(translation)});
    EXPECT_EQ(Row(Call("matrix_get", Nums({2}))), translation);
}

TEST_F(D3DBuiltins, MatrixFailuresAreTheirFatalReports) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* text;
    };
    // Three kinds of mistake are told apart: a wrong count, a wrong type and an array that is not
    // a whole matrix. The text "1" is refused where a number is needed, so matrix_build does no
    // conversion. Slots 3 and -1 lie just outside the matrix types 0 to 2 that the other tests
    // use.
    Case cases[] = {
        {"matrix_get", Nums({3}), "Illegal matrix type"},
        {"matrix_get", Nums({-1}), "Illegal matrix type"},
        {"matrix_set", {Num(0), Array({1, 2, 3})}, "Illegal matrix"},
        {"matrix_build", Nums({1, 2}), "Illegal argument count or type"},
        {"matrix_build", {Num(0), Num(0), Num(0), Num(0), Num(0), Num(0), Num(1), Num(1), Str("1")},
         "Illegal argument type"},
        {"matrix_build_projection_perspective", Nums({0, 10, 1, 100}),
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"matrix_build_projection_perspective_fov", Nums({60, 0, 1, 100}),
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"matrix_multiply", {Array(Identity())}, "Illegal argument count"},
        {"matrix_multiply", {Num(1), Array(Identity())}, "Illegal argument type"},
        {"matrix_multiply", {Array(Identity()), Array({1})}, "Illegal matrix"},
        {"matrix_transform_vertex", Nums({1, 2, 3, 4}), "Illegal argument type"},
        {"matrix_transform_vertex", {Array({1, 0, 0}), Num(1), Num(2), Num(3)}, "Illegal matrix"},
    };
    for (Case& c : cases) {
        // Clears the report of the previous case; otherwise a call that reported nothing could
        // pass on an old text.
        Runtime_Error_ClearFlag();
        Call call(c.name, std::move(c.args));
        EXPECT_EQ(Report(), c.text) << c.name;
        EXPECT_TRUE(Runtime_Error_CapturedFatal()) << c.name;
        EXPECT_NE(call.Kind(), VALUE_ARRAY) << c.name;
    }
}

TEST_F(D3DBuiltins, TheStackHoldsFiftyPushesAndPopsBackToTheIdentity) {
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
    std::vector<double> translation = Identity();
    translation[12] = 1;
    // A push with a matrix multiplies it onto the current top. Two moves by 1 therefore give a top
    // that moves by 2, not a second copy of the first.
    Call("matrix_stack_push", {Array(translation)});
    Call("matrix_stack_push", {Array(translation)});
    std::vector<double> twice = Identity();
    twice[12] = 2;
    EXPECT_EQ(Row(Call("matrix_stack_top", {})), twice);
    EXPECT_EQ(Real("matrix_stack_is_empty"), 0);
    // The two pushes above and these 48 make 50, the most the stack holds. A push without an
    // argument copies the top, so the matrix stays the same while the depth grows.
    for (int i = 2; i < 50; ++i) Call("matrix_stack_push", {});
    EXPECT_FALSE(Runtime_Error_Flag());
    Call("matrix_stack_push", {});
    EXPECT_EQ(Report(), "matrix_stack_push() - stack is full");
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(Row(Call("matrix_stack_top", {})), twice);  // the copies of the top above it
    // Ten more pops than there were pushes: the extra ones must stop at the bottom and leave the
    // identity there.
    for (int i = 0; i < 60; ++i) Call("matrix_stack_pop", {});
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
    EXPECT_EQ(Row(Call("matrix_stack_top", {})), Identity());

    // With nothing pushed, a matrix is set and then cleared. Clearing must therefore bring back
    // the identity as well as the empty depth.
    Call("matrix_stack_set", {Array(twice)});
    Call("matrix_stack_clear", {});
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
    EXPECT_EQ(Row(Call("matrix_stack_top", {})), Identity());
}

TEST_F(D3DBuiltins, StackArgumentsThatAreNoMatrixAreReported) {
    Runtime_Error_ClearFlag();
    // A value that is no array gives a report that is not fatal, whereas an array of the wrong
    // length, as in the next push, is fatal.
    Call("matrix_stack_push", Nums({7}));  // still pushes, a copy of the top
    EXPECT_EQ(Report(), "matrix_stack_push() - argument must be matrix");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    EXPECT_EQ(Real("matrix_stack_is_empty"), 0);
    EXPECT_EQ(Row(Call("matrix_stack_top", {})), Identity());

    Call("matrix_stack_push", {Array({1, 2})});
    // The text names matrix_stack_multiply although the script called matrix_stack_push. Reports
    // are compared letter by letter, so the name is part of what is checked.
    EXPECT_EQ(Report(), "matrix_stack_multiply() - matrix not valid");
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    Call("matrix_stack_set", Nums({1}));
    EXPECT_EQ(Report(), "matrix_stack_set() - expects matrix");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    Call("matrix_stack_set", {Array({1, 2})});
    EXPECT_EQ(Report(), "matrix_stack_set() - Illegal matrix");
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
}

TEST_F(D3DBuiltins, ASphereCountsAsInsideWhileItTouchesEveryPlane) {
    Call("matrix_set", {Num(0), Array(Identity())});
    // Slot 0 holds the view and slot 1 the projection. Both must be set before frustum_build,
    // which derives from them the planes that frustum_test_sphere uses. A box 100 wide puts the
    // sides at -50 and 50, and depth runs from 1 to 100.
    Call("matrix_set", {Num(1), Call("matrix_build_projection_ortho", Nums({100, 100, 1, 100})).Result()});
    EXPECT_EQ(Real("frustum_build"), 0);
    // The right plane is at x = 50: a centre 4 units beyond it is inside with radius 5, not 3.
    EXPECT_EQ(Real("frustum_test_sphere", {54, 0, 50, 5}), 1);
    EXPECT_EQ(Real("frustum_test_sphere", {54, 0, 50, 3}), 0);
    // A radius of 0 tests a bare point, which counts as inside. The next sphere is centred 50
    // beyond the far plane at 100, so a radius of 10 does not reach it.
    EXPECT_EQ(Real("frustum_test_sphere", {0, 0, 50, 0}), 1);
    EXPECT_EQ(Real("frustum_test_sphere", {0, 0, 150, 10}), 0);  // beyond the far plane
}

TEST_F(D3DBuiltins, LightsAreKeptAsDefinedAndAnsweredBack) {
    Call("draw_light_define_direction", Nums({0, 0, 0, 10, 0xFFFFFF}));
    // The row is enabled, kind, three coordinates, range and colour. A direction is kept at unit
    // length and turned round: (0, 0, 10) becomes (0, 0, -1). The colour gains full alpha, so
    // 0xFFFFFF reads back as 0xFFFFFFFF, or 4294967295.
    EXPECT_EQ(Row(Call("draw_light_get", Nums({0}))), (std::vector<double>{0, 0, 0, 0, -1, 1, 4294967295.0}));
    Call("draw_light_enable", Nums({0, 1}));
    EXPECT_EQ(Row(Call("draw_light_get", Nums({0})))[0], 1);

    Call("draw_light_define_point", Nums({7, 1, 2, 3, 50, 0x0000FF}));
    // Kind 1 keeps the position and range as given. 0x0000FF with full alpha is 0xFF0000FF, or
    // 4278190335. The light is still off, because defining one does not enable it.
    EXPECT_EQ(Row(Call("draw_light_get", Nums({7}))), (std::vector<double>{0, 1, 1, 2, 3, 50, 4278190335.0}));
    // Every byte of a colour comes back unchanged.
    Call("draw_light_define_point", Nums({3, 0, 0, 0, 1, 0x7F0180}));
    EXPECT_EQ(Row(Call("draw_light_get", Nums({3})))[6], double(0xFF7F0180u));

    // A zero direction is kept as it is and lights nothing.
    Call("draw_light_define_direction", Nums({2, 0, 0, 0, 0xFFFFFF}));
    const std::vector<double> zero = Row(Call("draw_light_get", Nums({2})));
    ASSERT_EQ(zero.size(), 7u);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(zero[size_t(i)], 0) << i;

    EXPECT_EQ(Real("draw_light_get_ambient"), 4294967295.0);
    Call("draw_light_define_ambient", Nums({0x102030}));
    // The ambient colour comes back without added alpha, unlike the colours of the lights.
    EXPECT_EQ(Real("draw_light_get_ambient"), double(0x102030));
    EXPECT_EQ(Real("draw_get_lighting"), 0);
    Call("draw_set_lighting", Nums({1}));
    EXPECT_EQ(Real("draw_get_lighting"), 1);
}

TEST_F(D3DBuiltins, LightIndicesOutsideZeroToSevenAreReportedAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* text;
    };
    // The shared setters report one text, while draw_light_get has its own for a bad index and for
    // a wrong count. None of these reports is fatal, so a script goes on.
    const char* outOfRange = "Light index out of range - must be between 0 and 7 (inclusive)";
    Case cases[] = {
        {"draw_light_define_direction", Nums({8, 1, 0, 0, 0}), outOfRange},
        {"draw_light_define_point", Nums({-1, 1, 0, 0, 1, 0}), outOfRange},
        {"draw_light_enable", Nums({8, 1}), outOfRange},
        {"draw_light_get", Nums({8}), "draw_light_get() - light index out of range"},
        {"draw_light_get", Nums({0, 1}), "draw_light_get() - wrong number of arguments - should take light index"},
    };
    for (Case& c : cases) {
        Runtime_Error_ClearFlag();
        Call call(c.name, std::move(c.args));
        EXPECT_EQ(Report(), c.text) << c.name;
        EXPECT_FALSE(Runtime_Error_CapturedFatal()) << c.name;
        EXPECT_NE(call.Kind(), VALUE_ARRAY) << c.name;
    }
    // Looks at all eight lights, not just the ends, to show that index 8 or -1 changed none of
    // them. A light never defined reads as seven zeros, range and colour included.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Row(Call("draw_light_get", Nums({double(i)}))), (std::vector<double>{0, 0, 0, 0, 0, 0, 0})) << i;
}

TEST_F(D3DOlderBuiltins, ModeAndSettingsPassTheirValuesOn) {
    EXPECT_EQ(Real("d3d_start"), 1);
    // Starting twice is not counted: both calls answer 1, and the single d3d_end below leaves 3D
    // mode.
    EXPECT_EQ(Real("d3d_start"), 1);
    EXPECT_TRUE(g_GRProjection.mode3D);
    EXPECT_EQ(Real("d3d_end"), 1);
    EXPECT_FALSE(g_GRProjection.mode3D);

    Call("d3d_set_lighting", Nums({1}));
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_LIGHTING), 1);
    Call("draw_enable_alphablend", Nums({0}));
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ALPHABLENDENABLE), 0);

}

TEST_F(D3DModels, AMissingFileIsReportedAndAFileOfAnotherVersionLoadsEmpty) {
    const int32_t model = int32_t(Real("d3d_model_create"));
    EXPECT_EQ(Call("d3d_model_load", {Num(model), Str("nowhere.d3d")}).Real(), 0);
    EXPECT_NE(Printed().find("d3d_model_load - unable to find file nowhere.d3d\n"), std::string::npos);
    // One command is put in first so that the load further down has something to remove. Without
    // it, a count of 0 would not show that the model was emptied.
    Call("d3d_model_block", Nums({double(model), -1, -1, -1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Model3D_CommandCount(model), 1);
    Put(bundle_ + "/old.d3d", "101\n1\n");
    // The answer 1 says that the file was found, not that commands were read. A caller has to look
    // at the model to know that it is empty.
    EXPECT_EQ(Call("d3d_model_load", {Num(model), Str("old.d3d")}).Real(), 1);
    EXPECT_EQ(Model3D_CommandCount(model), 0);

    // A saved model loads back with its commands.
    Call("d3d_model_vertex_colour", Nums({double(model), 1, 2, 3, 0xFF, 0.5}));
    Call("d3d_model_save", {Num(model), Str("saved.d3d")});
    // Cleared before loading, so the single command counted afterwards must have come from the
    // file.
    Call("d3d_model_clear", Nums({double(model)}));
    EXPECT_EQ(Call("d3d_model_load", {Num(model), Str("saved.d3d")}).Real(), 1);
    ASSERT_EQ(Model3D_CommandCount(model), 1);
    EXPECT_EQ(Model3D_Command(model, 0)->kind, MODEL_VERTEX_COLOUR);
    EXPECT_EQ(Model3D_Command(model, 0)->Int(4), 0xFF);
}

class D3DPixels : public rendertest::OpenGLTest {
protected:
    void SetUp() override {
        OpenGLTest::SetUp();
        // Both kinds of names: the older d3d_* ones and the gpu_* ones of the layer format.
        Code_Function_Free();
        Layers_InUse = false;
        D3D_RegisterBuiltins();
        Layers_InUse = true;
        D3D_RegisterBuiltins();
        Layers_InUse = false;
    }
    void TearDown() override {
        Code_Function_Free();
        D3D_ResetState();
        OpenGLTest::TearDown();
    }
};

TEST_F(D3DPixels, FogTakesWholeNumbersAndALitBlockIsDrawnThroughTheBuiltins) {
    Real("d3d_start");
    // The d3d_ form drops the fractions of the distances, 10.7 to 10 and 200.2 to 200, while
    // gpu_set_fog keeps them. Script colours have red in the low byte, so 0x0000FF is stored as
    // 0xFF0000.
    Real("d3d_set_fog", {1, 0x0000FF, 10.7, 200.2});
    EXPECT_EQ(g_GRState.fogStart, 10);
    EXPECT_EQ(g_GRState.fogEnd, 200);
    EXPECT_EQ(g_GRState.fogColour & 0xFFFFFF, 0xFF0000u);
    // Blue fog adds no red, so the red measured later has to come from the lit block itself.
    Real("d3d_set_fog", {1, 0xFF0000, 30, 80});  // blue

    GR_Draw_Clear(0x000000);
    GR_Draw_SetColour(0xFFFFFF);
    // The eye is at (20, -25, -40) and looks at the origin, about 51 units away, which lies
    // between the fog distances 30 and 80. The block therefore shows both its own light and some
    // fog.
    Real("d3d_set_projection_ext", {20, -25, -40, 0, 0, 0, 0, 0, 1, 60, 1, 1, 200});
    Real("d3d_set_lighting", {1});
    Real("d3d_light_define_ambient", {0x202020});
    // The light travels towards positive z, roughly the way the eye looks, so it falls on the
    // faces that the picture shows.
    Real("d3d_light_define_direction", {0, -0.27, 0.53, 0.8, 0xFFFFFF});
    Real("d3d_light_enable", {0, 1});
    // Drawn through a pushed world transform, the pop afterwards leaving the identity.
    EXPECT_EQ(Real("d3d_transform_stack_push"), 1);
    Real("d3d_transform_set_translation", {0, 0, 0});
    Real("d3d_draw_block", {-10, -10, -10, 10, 10, 10, -1, 1, 1});
    EXPECT_EQ(Real("d3d_transform_stack_pop"), 1);
    // The drawing has to be submitted before the pixels are read back. Each later reading of the
    // screen has its own flush for the same reason.
    EXPECT_EQ(Real("draw_flush"), 0);
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("d3d_builtins_block", screen, kSize, kSize);
    // The pixels are stored row by row: half the rows, then half a row. For a side of 64 that is
    // 32 * 64 + 32 = 2080.
    const size_t middle = size_t(kSize / 2 * kSize + kSize / 2);
    const uint32_t centre = screen[middle];
    // The ambient light of 0x20 alone could not lift red above 0x40, so passing this also shows
    // that the directional light works.
    EXPECT_GT(centre >> 16 & 0xFF, 0x40u) << std::hex << centre;  // white lit block: red shows
    EXPECT_EQ(screen[0] & 0xFFFFFF, 0u);                            // the background stays clear

    // Inside a pushed state red is not written; after the pop it is again.
    GR_Draw_Clear(0x000000);
    Real("gpu_push_state");
    Real("gpu_set_colorwriteenable", {0, 1, 1, 1});
    Real("d3d_draw_block", {-10, -10, -10, 10, 10, 10, -1, 1, 1});
    Real("draw_flush");
    const uint32_t masked = Screen()[middle];
    EXPECT_EQ(masked >> 16 & 0xFF, 0u) << std::hex << masked;
    // Green and blue must match the first picture exactly, which shows that the mask held back red
    // and nothing else.
    EXPECT_EQ(masked & 0xFFFF, centre & 0xFFFF) << std::hex << masked;
    Real("gpu_pop_state");
    EXPECT_EQ(Row(Call("gpu_get_colorwriteenable", {})), (std::vector<double>{1, 1, 1, 1}));
    // The screen is not cleared since the masked drawing. The block lands on its own earlier
    // pixels, so the middle matches the first picture only if red is written again.
    Real("d3d_draw_block", {-10, -10, -10, 10, 10, 10, -1, 1, 1});
    Real("draw_flush");
    EXPECT_EQ(Screen()[middle], centre);
}

TEST_F(D3DBuiltins, BlendModesAreKeptAsPairsAndNamedBackWhileTheAlphaPairMatches) {
    EXPECT_EQ(Real("gpu_set_blendmode", {1}), -1);
    EXPECT_EQ(Real("gpu_get_blendmode"), 1);
    // Mode 1 is kept as the factor pair (5, 2), not as a number. The mode getter works back from
    // the pairs, which is why an unknown mode such as 17 can read as 0.
    EXPECT_EQ(Row(Call("gpu_get_blendmode_ext", {})), (std::vector<double>{5, 2}));
    Real("gpu_set_blendmode", {3});
    EXPECT_EQ(Real("gpu_get_blendmode"), 3);
    Real("gpu_set_blendmode", {17});
    EXPECT_EQ(Real("gpu_get_blendmode"), 0);
    // The colour pair is that of mode 1, but the alpha pair (1, 1) differs, so no simple mode fits
    // and the answer is -1. State 33 is 1 while the two pairs are set apart and returns to 0 once
    // a plain pair is set.
    Real("gpu_set_blendmode_ext_sepalpha", {5, 2, 1, 1});
    EXPECT_EQ(Real("gpu_get_blendmode"), -1);
    EXPECT_EQ(Row(Call("gpu_get_blendmode_ext_sepalpha", {})), (std::vector<double>{5, 2, 1, 1}));
    EXPECT_EQ(g_GPUState.GetRenderState(33), 1);

    // One array may stand in for the two numbers. The pair (5, 6) is the one that reads back as
    // mode 0. An array of another length is reported and leaves the pair as it was.
    Call("gpu_set_blendmode_ext", {Array({5, 6})});
    EXPECT_FALSE(Runtime_Error_Flag());
    EXPECT_EQ(Real("gpu_get_blendmode"), 0);
    EXPECT_EQ(g_GPUState.GetRenderState(33), 0);
    Call("gpu_set_blendmode_ext", {Array({1, 2, 3})});
    EXPECT_EQ(Report(), "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    EXPECT_EQ(Row(Call("gpu_get_blendmode_ext", {})), (std::vector<double>{5, 6}));
}

TEST_F(D3DBuiltins, GpuFogColourWriteAndSamplersKeepWhatTheyAreGiven) {
    Real("gpu_set_fog", {1, 0x0000FF, 5.5, 50});
    EXPECT_EQ(Row(Call("gpu_get_fog", {})), (std::vector<double>{1, 0xFFFF0000u, 5.5, 50}));
    Real("gpu_set_fog", {0, 0x00FF00, 0, 100});
    // Switching fog off changes the first value alone; the new colour and distances are ignored
    // and the earlier ones stay.
    EXPECT_EQ(Row(Call("gpu_get_fog", {})), (std::vector<double>{0, 0xFFFF0000u, 5.5, 50}));
    Call("gpu_set_fog", {Array({1, 0, 1, 2})});
    EXPECT_EQ(Row(Call("gpu_get_fog", {})), (std::vector<double>{1, 0xFF000000u, 1, 2}));

    Real("gpu_set_colorwriteenable", {1, 0, 1, 0});
    // Each channel has its own bit, red the lowest: red and blue give 1 + 4 = 5.
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_COLORWRITEENABLE), 5);
    EXPECT_EQ(Row(Call("gpu_get_colorwriteenable", {})), (std::vector<double>{1, 0, 1, 0}));

    Real("gpu_set_texfilter", {0});
    EXPECT_EQ(Real("gpu_get_texfilter"), 0);
    // Stage 9 is past the last stage, 7. The call is ignored without a report, and the loop shows
    // that it did not spill into a valid stage.
    Real("gpu_set_texfilter_ext", {9, 1});
    EXPECT_FALSE(Runtime_Error_Flag());
    for (int s = 0; s < 8; ++s) EXPECT_EQ(Real("gpu_get_texfilter_ext", {double(s)}), 0) << s;
    Real("gpu_set_texfilter_ext", {3, 1});
    EXPECT_EQ(Real("gpu_get_texfilter_ext", {3}), 1);
    EXPECT_EQ(g_GPUState.GetSamplerState(3, GPU_SAMPLER_MINFILTER), 0);
    Real("gpu_set_texrepeat_ext", {-1, 1});
    Real("gpu_set_texrepeat", {1});
    EXPECT_EQ(Real("gpu_get_texrepeat"), 1);
    EXPECT_EQ(g_GPUState.GetSamplerState(7, GPU_SAMPLER_ADDRESSV), 0);
    EXPECT_EQ(Real("gpu_get_texrepeat_ext", {8}), 0);

    Real("gpu_set_zwriteenable", {0});
    EXPECT_EQ(Real("gpu_get_zwriteenable"), 0);
    Real("gpu_set_alphatestref", {200});
    EXPECT_EQ(Real("gpu_get_alphatestref"), 200);
    Real("gpu_set_zfunc", {-1});
    // The stored value is read back as unsigned, so -1 returns as 2^32 - 1.
    EXPECT_EQ(Real("gpu_get_zfunc"), 4294967295.0);
}

TEST_F(D3DBuiltins, GpuCountsAndArraysAreReportedWithTheirTexts) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* text;
        double answer;
    };
    // The text contains the character 0x0C, and the literal is split right after it because a hex
    // escape takes in every hex digit that follows; the "a" of "alse" would otherwise join it. A
    // single number given to gpu_set_fog counts as a bad array, not a bad count. The last column
    // is the result after a refusal, which differs between getters.
    Case cases[] = {
        {"gpu_set_blendenable", {},
         "gpu_set_blendenable() - wrong number of parameters (takes a single true\x0C" "alse parameter)", -1},
        {"gpu_set_zwriteenable", Nums({1, 1}),
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\x0C" "alse parameter)", -1},
        {"gpu_set_cullmode", {}, "gpu_set_cullmode() - should be passed a single parameter", -1},
        {"gpu_set_texrepeat", {}, "gpu_set_texrepeat() - should be passed a single parameter", -1},
        {"gpu_set_fog", Nums({1, 2}),
         "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))", -1},
        {"gpu_set_fog", Nums({1}), "gpu_set_fog() - invalid array (must be 4 values)", -1},
        {"gpu_set_colorwriteenable", {Array({1, 1})},
         "gpu_set_colourwriteenable() - invalid array (must be 4 values)", -1},
        {"gpu_set_blendmode_ext_sepalpha", Nums({1, 2, 3}),
         "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters", -1},
        {"gpu_set_texfilter_ext", Nums({1}),
         "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", -1},
        {"gpu_get_colorwriteenable", Nums({1}), "gpu_get_colorwriteenable_r() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode_ext", Nums({1}), "gpu_get_blendmode_ext() - shouldn't take any arguments", -1},
        {"gpu_get_zfunc", Nums({1}), "gpu_get_zfunc() - shouldn't take any arguments", 0},
        {"gpu_get_texrepeat_ext", {}, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index",
         0},
        {"gpu_set_state", {}, "gpu_set_state() - wrong number of arguments - should take ds_map", -1},
        {"gpu_set_state", Nums({9999}), "gpu_set_state() - ds_map index is invalid", -1},
    };
    // The first case calls gpu_set_blendenable without its argument. Comparing the state before
    // and after shows that the refused call did not switch blending.
    const int32_t before = g_GPUState.GetRenderState(GPU_RS_ALPHABLENDENABLE);
    for (Case& c : cases) {
        Runtime_Error_ClearFlag();
        Call call(c.name, std::move(c.args));
        EXPECT_EQ(Report(), c.text) << c.name;
        EXPECT_FALSE(Runtime_Error_CapturedFatal()) << c.name;
        EXPECT_EQ(call.Real(), c.answer) << c.name;
    }
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ALPHABLENDENABLE), before);
}

TEST_F(D3DBuiltins, AStateMapHoldsFiftyKeysAndRestoresEveryValue) {
    // Sets values of several kinds before the state is saved: a fraction, a colour, four blend
    // factors, a single sampler stage. A restore that loses one of them then shows in the
    // comparison.
    Real("gpu_set_fog", {1, 0x123456, 2.5, 75});
    Real("gpu_set_blendmode_ext_sepalpha", {2, 3, 4, 5});
    Real("gpu_set_texrepeat_ext", {6, 1});
    Real("gpu_set_alphatestfunc", {7});
    int32_t render[GPU_RENDER_STATES], sampler[GPU_SAMPLER_STAGES][GPU_SAMPLER_KINDS];
    // Copies the raw states, not the answers of the getters, so the comparison at the end also
    // covers settings that this test never names.
    for (int32_t id = 0; id < GPU_RENDER_STATES; ++id) render[id] = g_GPUState.GetRenderState(id);
    for (int32_t s = 0; s < GPU_SAMPLER_STAGES; ++s)
        for (int32_t k = 0; k < GPU_SAMPLER_KINDS; ++k) sampler[s][k] = g_GPUState.GetSamplerState(s, k);

    const double map = Real("gpu_get_state");
    CDS_Map* state = DS_GetMap(int32_t(map));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Size(), 50);

    // Moves the state away from what was saved, so the restore has real work to do. Since the fog
    // is being switched off here, its colour and distances stay as saved and just the enable value
    // differs.
    Real("gpu_set_fog", {0, 0xFFFFFF, 9, 10});
    Real("gpu_set_blendmode", {1});
    Real("gpu_set_texrepeat", {0});
    Real("gpu_set_texfilter", {0});
    Real("gpu_set_alphatestfunc", {1});
    Real("gpu_set_colorwriteenable", {0, 0, 0, 0});
    Real("gpu_set_zfunc", {8});
    // The answer is -1 for a good map as well as for a refused one, so it proves nothing by
    // itself. The loops below are the real check.
    EXPECT_EQ(Real("gpu_set_state", {map}), -1);
    for (int32_t id = 0; id < GPU_RENDER_STATES; ++id) EXPECT_EQ(g_GPUState.GetRenderState(id), render[id]) << id;
    for (int32_t s = 0; s < GPU_SAMPLER_STAGES; ++s)
        for (int32_t k = 0; k < GPU_SAMPLER_KINDS; ++k)
            EXPECT_EQ(g_GPUState.GetSamplerState(s, k), sampler[s][k]) << s << " " << k;
}

}  // namespace
