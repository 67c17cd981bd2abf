// A device on OpenGL with a clean image module whose texture pages become texture slots, and a
// loader that runs a data image through both passes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Test_RenderSupport.h"
#include "common/Test_DataImageSupport.h"
#include "render/GR_Texture.h"

namespace rendertest {

class ImagePages : public OpenGLTest {
protected:
    void SetUp() override {
        OpenGLTest::SetUp();
        qxtest::ResetImageModules();
        RunnerImageServices services;
        services.createTexture = GR_Texture_CreateFromPNG;
        Runner_SetImageServices(services);
    }
    void TearDown() override {
        qxtest::ResetImageModules();
        OpenGLTest::TearDown();
    }
    bool Load(const std::vector<uint8_t>& image) {
        link_.image = image.data();
        link_.imageSize = uint32_t(image.size());
        GameLoadRequest request;
        request.link = &link_;
        return RunnerLoadGame(request) && Runner_ScanGameHeader() && Runner_ProcessChunks();
    }
    qxtest::ConsoleCapture quiet_;
    GameCodeLinkInfo link_{};
};

}  // namespace rendertest
