// The frame rates shut-down prints, measured on a clock the test sets: what was shown, with the
// loading before the first frame and the pauses between frames left out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/Test_DataImageSupport.h"
#include "render/GR_FrameTimer.h"

namespace {

class FrameTimer : public testing::Test {
protected:
    void SetUp() override {
        GR_FrameTimer_Start();
        now_ = g_GRFrameTimer.last;
    }
    void TearDown() override { g_GRFrameTimer = GR_FrameTimer{}; }

    // One frame that took `micros`.
    void Frame(int64_t micros) {
        now_ += micros;
        GR_FrameTimer_AdvanceTo(now_);
    }
    // `seconds` of frames paced at `rate`.
    void Run(int32_t rate, int32_t seconds) {
        for (int32_t i = 0; i < rate * seconds; ++i) Frame(1000000 / rate);
    }
    // The three figures as printed.
    static std::string Printed() {
        qxtest::ConsoleCapture console;
        GR_Display_PrintFrameRates();
        const std::string text = console.Text();
        const size_t at = text.find("minFPS, maxFPS, avgFPS\n");
        if (at == std::string::npos) return text;
        const size_t start = at + 23;
        return text.substr(start, text.find('\n', start) - start);
    }

    int64_t now_ = 0;
};

TEST_F(FrameTimer, APacedRunShowsItsRate) {
    const int32_t cases[] = {29, 30, 60};
    for (int32_t rate : cases) {
        SetUp();
        Frame(400000);  // the first frame carries what start-up loaded
        Run(rate, 10);
        const std::string expected = std::to_string(rate);
        EXPECT_EQ(Printed(), expected + ", " + expected + ", " + expected) << rate;
    }
}

// Three seconds of loading before the first frame and a five-second pause are not seconds of one
// frame each; the seconds of 30 and of 60 frames on either side of the pause are counted as such
// (nine of 31 frames, then four of 61, each measured over the span its frames took).
TEST_F(FrameTimer, LoadingAndPausesAreLeftOut) {
    Frame(3000000);
    Run(30, 10);
    Frame(5000000);
    Run(60, 5);
    EXPECT_EQ(Printed(), "30, 60, 39");
    EXPECT_EQ(g_GRFrameTimer.frameRate, 60);
}

TEST_F(FrameTimer, TheFirstFrameAloneMeasuresNothing) {
    Frame(3000000);
    EXPECT_EQ(Printed(), "0, 0, 0");
}

}  // namespace
