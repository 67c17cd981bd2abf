// Screenshots kept as test artefacts, for a person to look at: the pixels a test read back
// (0xAARRGGBB, rows top first) written as a PNG under the build's "test-artefacts" folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Test_Support.h"
#include "writer/Writer_Pages.h"

namespace qxtest {

inline void KeepScreenshot(const std::string& name, const std::vector<uint32_t>& pixels, int32_t width,
                           int32_t height) {
    const std::string dir = BinaryDir() + "/test-artefacts";
    std::filesystem::create_directories(dir);
    qxwriter::Picture shot;
    shot.width = uint32_t(width);
    shot.height = uint32_t(height);
    // Opaque, whatever alpha the target kept.
    for (uint32_t p : pixels)
        for (uint32_t byte : {p >> 16, p >> 8, p, 0xFFu}) shot.rgba.push_back(uint8_t(byte));
    const std::vector<uint8_t> png = qxwriter::EncodePng(shot);
    WriteFile(dir + "/" + name + ".png", std::string(png.begin(), png.end()));
}

}  // namespace qxtest
