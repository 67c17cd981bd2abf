#include "core/Options_Game.h"

#include <utility>

#include "core/Code_Colours.h"
#include "core/Options_Runner.h"

namespace {

GameOptions g_options;

// Bits that the defaults turn on; every other bit starts at 0.
constexpr uint32_t kDefaultBits = 0x10 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000;
// Bits that the defaults leave as the last options chunk set them.
constexpr uint32_t kKeptBits = kOptionNewAudio | kOptionAfterVersion4 | 0x1000000 | 0x2000000 | kOptionCollisionTree;

// The defaults, with what they keep from `last`.
GameOptions DefaultsAfter(const GameOptions& last) {
    GameOptions defaults;
    defaults.bits = kDefaultBits | (last.bits & kKeptBits);
    defaults.scale = 100;
    defaults.windowColour = c_white;
    defaults.value56 = 255;
    defaults.imageOffset = last.imageOffset;
    defaults.versionMajor = last.versionMajor;
    defaults.versionMinor = last.versionMinor;
    return defaults;
}

}  // namespace

const GameOptions& Options() { return g_options; }

void Option_Reset() { g_options = DefaultsAfter(GameOptions{}); }

void Option_SetDefaults() {
    g_options = DefaultsAfter(g_options);
    // The defaults of each game pass switch error dialogs on again, whatever "-noerrors" said.
    g_Options.errorDialogs = true;
}

void Option_Set(GameOptions options) { g_options = std::move(options); }
