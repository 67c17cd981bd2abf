/*
 * Checks both float floor functions against one table of negative, whole and large inputs.
 */
#include <gtest/gtest.h>

#include "core/Math_Floor.h"

namespace {

TEST(MathFloor, FloorsTowardsMinusInfinity) {
    struct Case {
        float x;
        float floor;
    };
    // 8388607.5 is the largest float with a fraction; from 2^23 = 8388608 on all are whole.
    const Case cases[] = {
        {-0.5f, -1.0f},  {2.999f, 2.0f},           {3.0f, 3.0f},
        {-3.0f, -3.0f},  {8388607.5f, 8388607.0f}, {-8388607.5f, -8388608.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math_FloorFloat(c.x), c.floor) << c.x;
        EXPECT_EQ(Math_FloorFloatWide(c.x), double(c.floor)) << c.x;
    }
}

}  // namespace
