// What the configuration needs from the data image's header chunk. The data-image loader fills it
// when it reads the header; until then it holds the values of an image that has none.
#pragma once
#include <cstdint>
#include <string>

// The save area lies under the roaming root.
inline constexpr uint32_t HEADER_FLAG_ROAMING_SAVES = 0x2000;

struct RunnerImageHeader {
    int32_t bytecodeVersion = 0;
    uint32_t infoFlags = 0;
    std::string displayName;  // names the save folder; empty: the game has none
};

extern RunnerImageHeader g_ImageHeader;

void Runner_ResetImageHeader();
