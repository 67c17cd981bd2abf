/*
 * Pins the two random generators to known output, since one changed value would alter every
 * sequence drawn from the same seed. The Random_ functions share one global state, which the
 * fixture resets around each test; the CRT_ functions keep their own, which their test seeds
 * itself.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/Random_Crt.h"
#include "core/Random_Well512.h"

namespace {
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { Random_Reset(); }
    void TearDown() override { Random_Reset(); }
};
}  // namespace

TEST_F(RandomTest, StartsSeededWithZeroAndGivesTheKnownSequence) {
    EXPECT_EQ(Random_GetSeed(), 0);
    EXPECT_EQ(Random_Next(), 0xCDC05DCFu);
    EXPECT_EQ(Random_Next(), 0xF6780AEFu);
    EXPECT_EQ(Random_Next(), 0x41457DF1u);
}

// Twenty draws go beyond the sixteen state words of a WELL512 generator, so the comparison also
// covers words the generator has already rewritten. Seeding with 0 in between proves that nothing
// carries over.
TEST_F(RandomTest, SeedingRestartsTheSequence) {
    Random_Seed(12345);
    uint32_t first[20];
    for (uint32_t& v : first) v = Random_Next();
    Random_Seed(0);
    EXPECT_EQ(Random_Next(), 0xCDC05DCFu);
    Random_Seed(12345);
    EXPECT_EQ(Random_GetSeed(), 12345);
    for (uint32_t v : first) EXPECT_EQ(Random_Next(), v);
}

TEST_F(RandomTest, SeedsWhoseStepGoesNegativeShiftArithmetically) {
    // These seeds make the 32-bit seeding step negative, where a logical shift would differ.
    struct Case {
        int32_t seed;
        uint32_t first;
    };
    // Both ends of the int32_t range are included, and the seed must be reported back unchanged,
    // sign included.
    const Case cases[] = {{-1, 0x9720E69Du}, {12345, 0x6645F496u}, {INT_MIN, 0xF6F416D3u},
                          {INT_MAX, 0xE694D554u}};
    for (const Case& c : cases) {
        Random_Seed(c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        EXPECT_EQ(Random_Next(), c.first) << c.seed;
    }
}

// The older mask differs from the current one only in bit 2, which the shift by 5 always clears:
// switching neither reseeds nor changes the sequence.
TEST_F(RandomTest, OldVersionKeepsTheSequence) {
    Random_Next();
    Random_SetOldVersion(true);
    EXPECT_EQ(Random_Next(), 0xF6780AEFu);
    EXPECT_EQ(Random_Next(), 0x41457DF1u);
    Random_SetOldVersion(false);
    Random_Seed(0);
    EXPECT_EQ(Random_Next(), 0xCDC05DCFu);
}

// A draw is divided by 2^32, so even 0xFFFFFFFF stays below 1. The bound then scales the fraction,
// and a bound of 0 gives 0.
TEST_F(RandomTest, RealStaysBelowItsBoundAndScales) {
    Random_Seed(7);
    for (int k = 0; k < 10000; ++k) {
        double r = Random_Real(1.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    Random_Seed(0);
    EXPECT_DOUBLE_EQ(Random_Real(10.0), double(0xCDC05DCFu) / 4294967296.0 * 10.0);
    EXPECT_EQ(Random_Real(0.0), 0.0);
}

TEST_F(RandomTest, IntUsesTheMagnitudeAndNeverTraps) {
    struct Case {
        int32_t x;
        uint32_t expected;  // for the first draw after seed 0
    };
    const uint32_t first = 0xCDC05DCFu;
    // INT_MIN has no positive int32_t counterpart, so its magnitude has to be taken as unsigned
    // 0x80000000. An argument of 0 must give 0 without dividing by it.
    const Case cases[] = {
        {6, first % 6},           {-6, first % 6},         {1, 0},
        {0, 0},                   {INT_MIN, first % 0x80000000u},
        {INT_MAX, first % 0x7FFFFFFFu},
    };
    for (const Case& c : cases) {
        Random_Seed(0);
        EXPECT_EQ(Random_Int(c.x), c.expected) << c.x;
        // Every argument consumes exactly one draw.
        EXPECT_EQ(Random_Next(), 0xF6780AEFu) << c.x;
    }
}

TEST(CrtRand, ClassicSequenceFifteenBits) {
    CRT_SRand(1);
    EXPECT_EQ(CRT_Rand(), 41);
    EXPECT_EQ(CRT_Rand(), 18467);
    EXPECT_EQ(CRT_Rand(), 6334);

    // A second seed guards against an implementation that fits only the common sequence of seed 1.
    CRT_SRand(2101988);
    const int32_t expected[] = {15734, 17252, 2291, 16046, 9465};
    for (int32_t e : expected) EXPECT_EQ(CRT_Rand(), e);

    for (int k = 0; k < 100000; ++k) {
        int32_t v = CRT_Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRT_RAND_MAX);
    }
    // This test has no fixture, so it puts back seed 1, the one C's rand starts with.
    CRT_SRand(1);
}
