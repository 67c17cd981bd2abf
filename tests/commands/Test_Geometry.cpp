// The point and rectangle tests, through their builtins: edges, orientation and flat shapes.
#include <gtest/gtest.h>

#include <vector>

#include "collision/Function_Geometry.h"
#include "commands/Test_CommandSupport.h"

namespace {

using commandtest::Arg;
using commandtest::Call;

// One row: the arguments in the builtin's own order, tested shape first, then the shape it is
// tested against. The rectangle rows expect 1 when the first shape lies inside the second and 2
// for other overlaps, but 0 where a rectangle surrounds the whole triangle.
struct Case {
    const char* what;
    BuiltinRoutine routine;
    std::vector<Arg> args;
    double answer;
};

TEST(Geometry, PointAndRectangleTestsAnswerByTheirEdges) {
    // Rows that are easy to misread: (5, 5) lies on the line x + y = 10, and that edge of the
    // triangle counts as outside while p1-p2 counts as inside. The wide and the tall rectangle
    // cross with no corner of one inside the other, so a test of corners alone would miss them.
    // The rectangle from (5, -1) to (9, 1) touches the circle at (5, 0) though its corners are all
    // more than 5 away. For (3, 3) to (4, 4) the near corner is about 4.24 from the centre and the
    // far one 5.66, hence 2.
    const Case cases[] = {
        {"point in rectangle", F_PointInRectangle, {5, 5, 0, 0, 10, 10}, 1},
        {"point on the rectangle's corner", F_PointInRectangle, {10, 10, 0, 0, 10, 10}, 1},
        {"rectangle corners not reordered", F_PointInRectangle, {5, 5, 10, 10, 0, 0}, 0},
        {"point outside rectangle", F_PointInRectangle, {10.5, 5, 0, 0, 10, 10}, 0},

        {"triangle edge p1-p2", F_PointInTriangle, {5, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"triangle edge p2-p3", F_PointInTriangle, {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"triangle vertex p1", F_PointInTriangle, {0, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"triangle inside, other winding", F_PointInTriangle, {2, 2, 0, 0, 0, 10, 10, 0}, 1},
        {"triangle outside", F_PointInTriangle, {-1, 2, 0, 0, 10, 0, 0, 10}, 0},
        {"flat triangle", F_PointInTriangle, {5, 0, 0, 0, 10, 0, 20, 0}, 0},
        {"point triangle", F_PointInTriangle, {0, 0, 0, 0, 0, 0, 0, 0}, 0},

        {"point on the circle", F_PointInCircle, {3, 4, 0, 0, 5}, 1},
        {"point beyond the circle", F_PointInCircle, {3, 4.01, 0, 0, 5}, 0},
        {"negative radius", F_PointInCircle, {0, 0, 0, 0, -1}, 0},

        {"rectangle inside rectangle", F_RectangleInRectangle, {2, 2, 8, 8, 0, 0, 10, 10}, 1},
        {"same rectangle, reversed", F_RectangleInRectangle, {10, 10, 0, 0, 0, 10, 10, 0}, 1},
        {"wide flat crossing tall narrow", F_RectangleInRectangle, {0, 4, 10, 6, 4, 0, 6, 10}, 2},
        {"corner overlap", F_RectangleInRectangle, {5, 5, 15, 15, 0, 0, 10, 10}, 2},
        {"containing the other", F_RectangleInRectangle, {0, 0, 10, 10, 2, 2, 8, 8}, 2},
        {"touching edges", F_RectangleInRectangle, {10, 0, 20, 10, 0, 0, 10, 10}, 2},
        {"apart", F_RectangleInRectangle, {11, 0, 20, 10, 0, 0, 10, 10}, 0},

        {"rectangle in triangle", F_RectangleInTriangle, {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle partly in triangle", F_RectangleInTriangle, {4, 4, 8, 8, 0, 0, 10, 0, 0, 10}, 2},
        {"triangle inside the rectangle", F_RectangleInTriangle, {-10, -10, 20, 20, 0, 0, 10, 0, 0, 10}, 0},
        {"rectangle apart from triangle", F_RectangleInTriangle, {20, 20, 30, 30, 0, 0, 10, 0, 0, 10}, 0},

        {"rectangle in circle", F_RectangleInCircle, {-1, -1, 1, 1, 0, 0, 5}, 1},
        {"rectangle around circle centre", F_RectangleInCircle, {-10, -10, 10, 10, 0, 0, 5}, 2},
        {"rectangle edge reaches circle", F_RectangleInCircle, {5, -1, 9, 1, 0, 0, 5}, 2},
        {"rectangle beside circle", F_RectangleInCircle, {6, -1, 9, 1, 0, 0, 5}, 0},
        {"corner just outside", F_RectangleInCircle, {3, 3, 4, 4, 0, 0, 5}, 2},
    };
    // Call turns an answer that isn't a real into 0, so a row expecting 0 checks the number, not
    // the kind.
    for (const Case& c : cases) EXPECT_EQ(Call(c.routine, nullptr, nullptr, c.args), c.answer) << c.what;
}

TEST(Geometry, ArgumentsAreReadInSinglePrecision) {
    // 0.1 + 0.2 lies beyond 0.3 in double precision; as floats the two are equal.
    EXPECT_EQ(Call(F_PointInRectangle, nullptr, nullptr, {0.1 + 0.2, 0, 0, 0, 0.3, 0}), 1);
    // Floats just above 1 are about 0.00000012 apart, so 1.00000001 rounds to 1 and lands on the
    // circle.
    EXPECT_EQ(Call(F_PointInCircle, nullptr, nullptr, {1.00000001, 0, 0, 0, 1}), 1);
}

}  // namespace
