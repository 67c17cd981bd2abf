// Matrices and their constructors, 3D mode and depth, the projection setters, world transforms
// with their stack, and frustum planes.
#include <gtest/gtest.h>

#include <cmath>

#include "Test_RenderSupport.h"
#include "render/GR_Matrix.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

using rendertest::RecordingTest;

// Checks matrices in two ways: element by element through ExpectMatrixNear, or by where Apply
// carries a point. Points are row vectors, so in Product(a, b) the matrix a acts first, and the
// expected numbers depend on that order. The Matrix cases work on plain values without a device.
// The Transform cases start the recording device, change the world, view or projection through the
// setters, then read the result back with GR_D3D_GetMatrix or from the global state.
struct Point {
    float x, y, z, w;
};

// (x, y, z, 1) x m.
Point Apply(const GR_Matrix& m, float x, float y, float z) {
    Point p{};
    float* out = &p.x;
    // Translation sits in row 3, which is added whole because the point's fourth coordinate is 1.
    // The result is not divided by w, so perspective checks must divide it themselves.
    for (int32_t c = 0; c < 4; ++c) out[c] = x * m.at(0, c) + y * m.at(1, c) + z * m.at(2, c) + m.at(3, c);
    return p;
}

void ExpectMatrixNear(const GR_Matrix& actual, const GR_Matrix& expected, float tolerance = 1e-5f) {
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

GR_Matrix Identity() {
    GR_Matrix m;
    return GR_Matrix_BuildIdentity(m);
}

GR_Matrix Product(const GR_Matrix& a, const GR_Matrix& b) {
    GR_Matrix out;
    return GR_Matrix_Multiply(out, a, b);
}

TEST(Matrix, ProductsApplyTheLeftMatrixFirst) {
    GR_Matrix translate, scale;
    GR_Matrix_BuildTranslation(translate, 10, 0, 0);
    GR_Matrix_BuildScaling(scale, 2, 2, 2);
    ExpectMatrixNear(Product(Identity(), translate), translate);
    // The point x = 1 tells the orders apart: moved then doubled it is (1 + 10) x 2 = 22, doubled
    // then moved it is 1 x 2 + 10 = 12.
    EXPECT_FLOAT_EQ(Apply(Product(translate, scale), 1, 0, 0).x, 22.0f);
    EXPECT_FLOAT_EQ(Apply(Product(scale, translate), 1, 0, 0).x, 12.0f);
}

TEST(Matrix, InverseUndoesAMatrixAndRefusesASingularOne) {
    GR_Matrix a, b, m;
    GR_Matrix_Multiply(m, GR_Matrix_BuildRotationZ(a, 30), GR_Matrix_BuildTranslation(b, 5, -7, 2));
    GR_Matrix inverse;
    ASSERT_TRUE(GR_Matrix_Inverse(inverse, m));
    ExpectMatrixNear(Product(m, inverse), Identity());
    GR_Matrix inPlace = m;
    ASSERT_TRUE(GR_Matrix_Inverse(inPlace, inPlace));
    ExpectMatrixNear(inPlace, inverse);

    GR_Matrix singular = m;
    // A row of zeros makes the determinant 0. The target starts as a copy of m, so a refused
    // inverse that had already written something would show in the exact comparison.
    for (int32_t c = 0; c < 4; ++c) singular.at(1, c) = 0;
    GR_Matrix untouched = m;
    EXPECT_FALSE(GR_Matrix_Inverse(untouched, singular));
    ExpectMatrixNear(untouched, m, 0);
}

// BuildRotationZ by 90 degrees takes +x to -y, and BuildRotationAxis turns the other way, so -37
// about an axis has to equal 37 from the matching builder.
TEST(Matrix, AxisRotationsAgreeWithTheCoordinateAxesTurnedBack) {
    GR_Matrix z;
    GR_Matrix_BuildRotationZ(z, 90);
    const Point p = Apply(z, 1, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
    struct Case {
        GR_Vec3 axis;
        GR_Matrix& (*build)(GR_Matrix&, float);
    };
    for (const Case& c : {Case{{3, 0, 0}, GR_Matrix_BuildRotationX}, Case{{0, 0.5f, 0}, GR_Matrix_BuildRotationY},
                          Case{{0, 0, 5}, GR_Matrix_BuildRotationZ}}) {
        // BuildRotationAxis writes to its axis argument, hence a copy that can be changed and then
        // measured.
        GR_Vec3 axis = c.axis;
        GR_Matrix byAxis, byBuilder;
        GR_Matrix_BuildRotationAxis(byAxis, axis, -37);
        ExpectMatrixNear(byAxis, c.build(byBuilder, 37));
        EXPECT_FLOAT_EQ(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z, 1.0f);  // normalised in place
    }
}

TEST(Matrix, LookAtPutsTheEyeAtTheOriginFacingAlongZ) {
    GR_Matrix view;
    GR_Matrix_BuildLookAt(view, {320, 240, -16000}, {320, 240, 0}, {0, 1, 0});
    GR_Matrix expected = Identity();
    expected.at(3, 0) = -320;
    expected.at(3, 1) = -240;
    expected.at(3, 2) = 16000;
    ExpectMatrixNear(view, expected);
    // Turned: up along -x makes room +y the screen's +x.
    GR_Matrix_BuildLookAt(view, {0, 0, -10}, {0, 0, 0}, {-1, 0, 0});
    // The screen's x axis is up x forward: (-1, 0, 0) x (0, 0, 1) = (0, 1, 0), which is the point
    // tried here, so it must land on x = 1.
    const Point p = Apply(view, 0, 1, 0);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
}

TEST(Matrix, ProjectionsMapNearAndFarAndDegenerateOnesAreTheIdentity) {
    GR_Matrix m;
    GR_Matrix_BuildOrtho(m, 640, 480, 1, 32000);
    EXPECT_FLOAT_EQ(Apply(m, 320, 240, 1).x, 1.0f);
    EXPECT_NEAR(Apply(m, 0, 0, 1).z, 0.0f, 1e-6);
    EXPECT_NEAR(Apply(m, 0, 0, 32000).z, 1.0f, 1e-6);
    GR_Matrix_BuildPerspective(m, 2, 2, 1, 100);
    for (float z : {1.0f, 100.0f}) {
        // With a width of 2 at the near plane, x = 1 is the edge there. Dividing by w makes it 1
        // at z = 1 and 0.01 at z = 100.
        const Point p = Apply(m, 1, 1, z);
        EXPECT_NEAR(p.z / p.w, z == 1.0f ? 0.0f : 1.0f, 1e-6);
        EXPECT_NEAR(p.x / p.w, 1.0f / z, 1e-6);  // the near plane spans the width
    }
    // A 90 degree field gives 1 / tan(45) = 1 for the height, and the aspect ratio of 2 halves
    // that to 0.5 for the width.
    GR_Matrix_BuildPerspectiveFov(m, float(M_PI) / 2, 2.0f, 1, 100);
    EXPECT_NEAR(m.at(1, 1), 1.0f, 1e-6);
    EXPECT_NEAR(m.at(0, 0), 0.5f, 1e-6);

    struct Degenerate {
        GR_Matrix& (*build)(GR_Matrix&, float, float, float, float);
        float a, b, nearPlane, farPlane;
    };
    // Zero width, equal planes, zero height and zero field of view would each lead to a division
    // by zero. m still holds an earlier matrix, so the identity has to be written and cannot
    // merely be left over.
    for (const Degenerate& d : {Degenerate{GR_Matrix_BuildOrtho, 0, 480, 1, 100},
                                Degenerate{GR_Matrix_BuildOrtho, 640, 480, 5, 5},
                                Degenerate{GR_Matrix_BuildPerspective, 640, 0, 1, 100},
                                Degenerate{GR_Matrix_BuildPerspectiveFov, 0, 1, 1, 100}})
        ExpectMatrixNear(d.build(m, d.a, d.b, d.nearPlane, d.farPlane), Identity(), 0);
}

// Build takes radians and turns the opposite way from the single-axis builders, hence the minus
// signs and the change to degrees. The rotations go y, x, z; with three different angles and
// scales, another order would not match.
TEST(Matrix, TheCompositeIsItsRotationsThenScalingThenTranslation) {
    const float ax = 0.3f, ay = -1.1f, az = 2.0f;
    GR_Matrix built, rx, ry, rz, s, t;
    GR_Matrix_Build(built, 4, 5, 6, ax, ay, az, 2, 3, 0.5f);
    const float toDegrees = 1.0f / GR_DEGREES_TO_RADIANS;
    GR_Matrix_BuildRotationX(rx, -ax * toDegrees);
    GR_Matrix_BuildRotationY(ry, -ay * toDegrees);
    GR_Matrix_BuildRotationZ(rz, -az * toDegrees);
    GR_Matrix_BuildScaling(s, 2, 3, 0.5f);
    GR_Matrix_BuildTranslation(t, 4, 5, 6);
    ExpectMatrixNear(built, Product(Product(Product(Product(ry, rx), rz), s), t));
}

// ---- the state kept around the device matrices ----

class Transform : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        StartDevice();
    }
    void TearDown() override {
        // One case sets this global, and clearing it here works even when an assertion ended that
        // case early.
        Layers_InUse = false;
        RecordingTest::TearDown();
    }
    static GR_Matrix World() {
        GR_Matrix world;
        GR_D3D_GetMatrix(GR_MATRIX_WORLD, world);
        return world;
    }
    static Point Moved(float x, float y, float z) {
        GR_Transform_Vertex(x, y, z);
        return {x, y, z, 1};
    }
};

TEST_F(Transform, WorldOperationsApplyAfterTheTransformInForceAndMarkTheAreaStale) {
    GR_Transform_SetScaling(2, 2, 2);
    GR_Transform_AddTranslation(10, 0, 0);
    EXPECT_FLOAT_EQ(Moved(1, 0, 0).x, 12.0f);
    GR_Transform_SetTranslation(10, 0, 0);
    GR_Transform_AddScaling(2, 2, 2);
    EXPECT_FLOAT_EQ(Moved(1, 0, 0).x, 22.0f);

    GR_Transform_SetRotationZ(90);
    const Point p = Moved(1, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
    const GR_Matrix byZ = World();
    // At this level the axis and single-axis rotations share one direction, 90 against 90, where
    // the matrix builders need opposite signs.
    GR_Transform_SetRotationAxis(0, 0, 1, 90);
    ExpectMatrixNear(World(), byZ);
    GR_Transform_SetIdentity();
    GR_Transform_AddRotationAxis(1, 0, 0, 30);
    const GR_Matrix byAxis = World();
    GR_Transform_SetRotationX(30);
    ExpectMatrixNear(World(), byAxis);

    g_GRView.visibleStale = false;
    // This is the tenth change of the world in this case, and the count below expects one
    // transform sent for each.
    GR_Transform_AddRotationY(10);
    EXPECT_TRUE(g_GRView.visibleStale);
    // The world matrix reaches the device.
    EXPECT_EQ(rendertest::Lines(OS_GfxRecord_TakeLog(), "SetTransform 256").size(), 10u);
}

TEST_F(Transform, TheStackHolds51MatricesAndRefusesBeyond) {
    EXPECT_TRUE(GR_Transform_StackEmpty());
    EXPECT_FALSE(GR_Transform_StackPop());
    EXPECT_FALSE(GR_Transform_StackTop());
    EXPECT_FALSE(GR_Transform_StackDiscard());
    for (int32_t i = 0; i < 51; ++i) {
        GR_Transform_SetTranslation(float(i), 0, 0);
        ASSERT_TRUE(GR_Transform_StackPush()) << i;
    }
    EXPECT_FALSE(GR_Transform_StackPush());
    EXPECT_EQ(g_GRTransform.top, 50);
    GR_Transform_SetIdentity();
    ASSERT_TRUE(GR_Transform_StackTop());  // takes the top without removing it
    EXPECT_FLOAT_EQ(World().at(3, 0), 50.0f);
    for (int32_t i = 50; i >= 0; --i) {
        ASSERT_TRUE(GR_Transform_StackPop()) << i;
        EXPECT_FLOAT_EQ(World().at(3, 0), float(i));
    }
    EXPECT_FALSE(GR_Transform_StackPop());
    ASSERT_TRUE(GR_Transform_StackPush());
    EXPECT_TRUE(GR_Transform_StackDiscard());
    ASSERT_TRUE(GR_Transform_StackPush());
    GR_Transform_StackClear();
    EXPECT_TRUE(GR_Transform_StackEmpty());
}

TEST_F(Transform, DepthIsKeptOnlyIn3DModeOrTheLayerFormat) {
    GR_3D_SetDepth(500);
    EXPECT_EQ(g_GRTransform.depth, 0.0f);
    EXPECT_TRUE(GR_3D_SetMode(true));
    EXPECT_TRUE(g_GRProjection.mode3D);
    EXPECT_TRUE(g_GRState.perspective);
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ZENABLE), 1);
    // 500 passes unchanged, while 20000 is held to 16000 and -20000 to -16000.
    for (float depth : {500.0f, 20000.0f, -20000.0f}) {
        GR_3D_SetDepth(depth);
        EXPECT_EQ(g_GRTransform.depth, std::fmax(-16000.0f, std::fmin(depth, 16000.0f)));
    }
    EXPECT_TRUE(GR_3D_SetMode(false));
    EXPECT_EQ(g_GPUState.GetRenderState(GPU_RS_ZENABLE), 0);
    // 3D mode is off again here, so the flag alone has to let the depth through.
    Layers_InUse = true;
    GR_3D_SetDepth(-300);
    EXPECT_EQ(g_GRTransform.depth, -300.0f);
}

TEST_F(Transform, TheProjectionSettersRecordTheirPlanesAndCulling) {
    GR_3D_SetProjectionOrtho(0, 0, 640, 480, 0);
    EXPECT_TRUE(GR_SkipViewCulling);
    EXPECT_TRUE(g_GRProjection.orthographic);
    GR_Matrix view, projection;
    GR_D3D_GetMatrix(GR_MATRIX_VIEW, view);
    GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, projection);
    const GR_Matrix both = Product(view, projection);
    const Point topLeft = Apply(both, 0, 0, 0), bottomRight = Apply(both, 640, 480, 0);
    EXPECT_NEAR(topLeft.x, -1, 1e-5);
    EXPECT_NEAR(topLeft.y, 1, 1e-5);
    EXPECT_NEAR(bottomRight.x, 1, 1e-5);
    EXPECT_NEAR(bottomRight.y, -1, 1e-5);

    GR_3D_SetProjectionPerspective(0, 0, 640, 480, 0);
    EXPECT_FALSE(GR_SkipViewCulling);
    EXPECT_FALSE(g_GRProjection.orthographic);
    GR_D3D_GetMatrix(GR_MATRIX_VIEW, view);
    GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, projection);
    const Point corner = Apply(Product(view, projection), 640, 480, 0);  // depth 0 shows the rectangle exactly
    EXPECT_NEAR(corner.x / corner.w, 1, 1e-5);
    // Room y grows downwards, so the bottom edge is -1 in the orthographic case; the perspective
    // setter leaves y unturned and the same corner gives +1.
    EXPECT_NEAR(corner.y / corner.w, 1, 1e-5);

    // The orthographic call sets both flags again, so that SetProjectionExt has something to
    // clear.
    GR_3D_SetProjectionOrtho(0, 0, 640, 480, 0);
    GR_3D_SetProjectionExt({0, 0, -100}, {0, 0, 0}, {0, 1, 0}, 90, 1.5f, 2, 500);
    EXPECT_FALSE(GR_SkipViewCulling);
    EXPECT_EQ(g_GRProjection.nearPlane, 2.0f);
    EXPECT_EQ(g_GRProjection.farPlane, 500.0f);
    EXPECT_FALSE(g_GRProjection.orthographic);
}

TEST_F(Transform, FrustumPlanesGiveSignedDistances) {
    GR_3D_SetProjectionOrtho(0, 0, 640, 480, 0);
    GR_Matrix view, projection;
    GR_D3D_GetMatrix(GR_MATRIX_VIEW, view);
    GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, projection);
    GR_Frustum_Build(Product(view, projection));
    // A plane's four numbers give its distance when multiplied with (x, y, z, 1), positive inside.
    // The right plane at 640 is 40 away from x = 600, while y = 490 lies past the bottom at 480
    // and comes out negative.
    auto distance = [](int32_t plane, float x, float y, float z) {
        const float* p = g_GRTransform.frustum[plane];
        return p[0] * x + p[1] * y + p[2] * z + p[3];
    };
    for (int32_t plane = 0; plane < 6; ++plane) EXPECT_GE(distance(plane, 320, 240, 0), 0) << plane;
    EXPECT_NEAR(distance(0, 100, 240, 0), 100, 1e-2);  // left
    EXPECT_NEAR(distance(1, 600, 240, 0), 40, 1e-2);   // right
    EXPECT_NEAR(distance(2, 320, 30, 0), 30, 1e-2);    // top: room y grows downwards
    EXPECT_LT(distance(3, 320, 490, 0), 0);            // below the bottom
}

}  // namespace
