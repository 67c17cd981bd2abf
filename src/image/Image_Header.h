// The data image's header chunk ("GEN8", also "GEN7" and "GENL"): which fields exist depends on
// the bytecode version, and the room order moved as versions added fields in front of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ImageReader;

inline constexpr uint32_t kInfoFullScreen = 0x1;
inline constexpr uint32_t kInfoNoExternalCalls = 0x1000;
inline constexpr uint32_t kInfoRoamingSaves = 0x2000;
inline constexpr uint32_t kInfoObjectModel = 0x8000;
// The widest and tallest window a header may ask for: beyond any desktop, and beyond what the
// window system makes.
inline constexpr uint32_t kHeaderLargestWindowSide = 16384;

struct GameHeader {
    uint32_t offset = 0;  // image offset of the chunk body; 0 while none was read
    uint8_t debugByte = 0;
    uint8_t version = 0;  // the bytecode version
    std::string fileName;
    std::string configName;
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    std::string displayName;  // the save area's folder name
    uint32_t majorVersion = 0;
    uint32_t width = 0;  // width, height and info flags: version 8 and later
    uint32_t height = 0;
    uint32_t infoFlags = 0;
    std::string productName;      // version 10 and later
    uint64_t featureBits = ~0ull;  // version 12 and later; every bit set before
    uint32_t steamAppId = 0;       // version 13 and later
    std::vector<uint32_t> roomOrder;
    bool hasGameSpeed = false;  // version 14 and later with major version 2 or more
    double gameSpeed = 0;
};

// Where the room count sits in the body; the rooms follow it. Fields that would lie at or behind
// it do not exist in that version.
uint32_t Header_RoomCountAt(uint8_t version);

// Decodes the whole header from its chunk body. A body too short for the fields its version
// has, or a window size past kHeaderLargestWindowSide, records a fault on the reader.
GameHeader Header_Decode(ImageReader body);
