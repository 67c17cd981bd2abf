// The game's options: what the data image's options chunk ("OPTN") sets, kept as a plain record
// that every layer reads. The chunk's reader lives with the image readers (Image_OptionsChunk.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Option bits as the new layout holds them; the old layout sets the same bits one word each.
inline constexpr uint32_t kOptionFullScreen = 0x1;
inline constexpr uint32_t kOptionNewAudio = 0x4;
inline constexpr uint32_t kOptionShowCursor = 0x10;
inline constexpr uint32_t kOptionChangeDisplayMode = 0x80;
inline constexpr uint32_t kOptionAltEnterToggles = 0x200;
inline constexpr uint32_t kOptionFreezeInactive = 0x8000;
inline constexpr uint32_t kOptionErrorsFatal = 0x200000;
inline constexpr uint32_t kOptionUnsetReadsMarker = 0x400000;
inline constexpr uint32_t kOptionAfterVersion4 = 0x800000;
inline constexpr uint32_t kOptionCollisionTree = 0x4000000;

struct GameOptions {
    uint32_t bits = 0;
    int32_t scale = 0;
    uint32_t windowColour = 0;  // 0xBBGGRR
    uint32_t colourDepthCode = 0;
    uint32_t resolutionCode = 0;
    uint32_t frequencyCode = 0;
    uint32_t stored36 = 0;  // kept with no consumer: the words at new-layout offsets 36 and 40
    uint32_t stored40 = 0;
    uint32_t imageOffset = 0;
    uint32_t value56 = 0;
    // The game's constants, as text copies, for the constant table.
    std::vector<std::string> constantNames;
    std::vector<std::string> constantValues;
    // From the constants "VersionMajor" and "VersionMinor", for the debug overlay's banner.
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
};

const GameOptions& Options();
inline bool Option_CollisionTree() { return (Options().bits & kOptionCollisionTree) != 0; }

// The options as the process starts: the defaults, with the bits that defaults keep at 0.
// Error dialogs are the command line's business and stay as they are.
void Option_Reset();
// The defaults of each game pass. The new-audio bit, the bits 0x800000, 0x1000000, 0x2000000 and
// 0x4000000, the image offset and the game's version numbers keep what the last options chunk
// gave them. Error dialogs are switched on again (undoing "-noerrors").
void Option_SetDefaults();
// Replaces the options with ones a reader has completed.
void Option_Set(GameOptions options);
