// Fixtures of the rendering tests: a device on the recording back end made the way start-up makes
// it, and the log lines it wrote.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Options_Runner.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_Services.h"

namespace rendertest {

// Every test starts without a device on the recording back end with its default adapter, and ends
// with the OpenGL back end selected again.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        OS_Gfx_UseBackend(OS_GfxBackend::Record);
        OS_GfxRecord_Reset();
        Runner_ResetOptions();
        GR_ResetState();
    }
    void TearDown() override {
        GR_ResetState();
        Runner_ResetOptions();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    }
    // A device as start-up makes it for a 640 x 480 window, with the log of its creation dropped.
    void StartDevice(uint32_t flags = 0) {
        g_GRWindow.baseWidth = 640;
        g_GRWindow.baseHeight = 480;
        ASSERT_TRUE(GR_D3D_Init(640, 480, flags));
        OS_GfxRecord_TakeLog();
    }
};

// The log lines that start with `prefix`.
inline std::vector<std::string> Lines(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> found;
    std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return found;
}

// Each text appears in `text`, in this order.
inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << text;
        at = found + part.size();
    }
}

}  // namespace rendertest
