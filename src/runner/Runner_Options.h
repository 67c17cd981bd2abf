// The runner's configuration, gathered in one place: what the command line and "options.ini" set
// (the start-up options), the options record of the image's "OPTN" chunk and the language table
// of its "LANG" chunk. Start-up code and the subsystems read it here.
//
// Several fields belong by rights to other modules (graphics start-up options, the debug overlay
// word, the interpreter's trace flag, the error reporter's dialog switch, the memory manager's
// headless switch, the physics assertion hook). They are kept here until those modules exist;
// the consoles are told directly (Console_SetEcho and the two log files).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Bits of the options record, as the new "OPTN" layout stores them.
inline constexpr uint32_t OPTION_FULLSCREEN = 0x1;
inline constexpr uint32_t OPTION_NEW_AUDIO = 0x4;
inline constexpr uint32_t OPTION_SHOW_CURSOR = 0x10;
inline constexpr uint32_t OPTION_CHANGE_DISPLAY_MODE = 0x80;
inline constexpr uint32_t OPTION_ALT_ENTER_FULLSCREEN = 0x200;
inline constexpr uint32_t OPTION_FREEZE_ON_LOST_FOCUS = 0x8000;
inline constexpr uint32_t OPTION_ALL_ERRORS_FATAL = 0x200000;
inline constexpr uint32_t OPTION_UNSET_VARIABLE_MARKER = 0x400000;  // unset reads give 12345678.9
inline constexpr uint32_t OPTION_BYTECODE_ABOVE_4 = 0x800000;       // read only from bytecode 5 on
inline constexpr uint32_t OPTION_COLLISION_TREE = 0x4000000;

// The debug overlay word's displays.
inline constexpr int32_t DEBUG_OVERLAY_TIMING = 0x2;
inline constexpr int32_t DEBUG_OVERLAY_AUDIO = 0x10;

// What "OPTN" gives; Option_SetDefaults puts it back to the defaults below.
struct OptionRecord {
    // Defaults: show cursor, Alt+Enter, the five options 0x400-0x4000, 0x10000 and 0x40000.
    uint32_t bits = 0x10 | 0x200 | 0x7C00 | 0x10000 | 0x40000;
    int32_t scale = 100;
    uint32_t windowColour = 0xFFFFFF;  // 0xBBGGRR
    uint32_t colourDepthCode = 0;      // 1 = 16 bits, 2 = 32 bits
    uint32_t resolutionCode = 0;       // 1-6
    uint32_t frequencyCode = 0;        // 1-5
    uint32_t stored36 = 0;             // kept, no reader
    uint32_t stored40 = 0;             // kept, no reader
    uint32_t imageOffset = 0;          // an offset into the image; kept, no reader
    uint8_t option56 = 255;            // 0 or 1 once read
    // The game's own constants, defined by the constant table's preparation.
    std::vector<std::string> constantNames;
    std::vector<std::string> constantValues;
};

struct LanguageEntry {
    std::string name;
    std::string region;
    std::vector<std::string> texts;  // one per entry name
};

struct LanguageTable {
    std::vector<std::string> entryNames;
    std::vector<LanguageEntry> languages;
    int32_t current = -1;  // 0 when there is at least one language
};

struct RunnerOptions {
    // Command-line tokens in order (at most kMaxParameters), for parameter_count/parameter_string.
    std::vector<std::string> parameters;

    // The data image to play ("-game", or "data.win" beside the program, which start-up sets
    // before the command line is parsed); empty when none is known.
    std::string gameFile;
    std::string returnPath;  // "-exit"
    std::string launchText;  // a "vnplayer:" token, for zez_player_launch_args

    int32_t debugOverlayFlags = 0;        // "-debug", "-audiodebug", INI Debug
    bool installPhysicsAssertHandler = false;
    bool trace = false;                   // "-trace", INI Trace
    bool skipExtensionCalls = false;      // "-ext"
    bool errorDialogs = true;             // cleared by "-noerrors", set again by the "OPTN" defaults
    bool codeExecution = true;            // cleared by "-oldexec"
    bool noAudio = false;
    bool inAWindow = false;               // full screen cleared from the header and the record
    bool noExternalCalls = false;         // "-steam"; nothing in the process clears it
    bool headless = false;
    bool networkDebug = false;
    bool noDirectInput = false;

    bool recordInput = false;             // "-record": input goes to recordFile
    bool playbackInput = false;           // "-playback": input comes from recordFile
    std::string recordFile;

    std::string outputFile;               // "-output"
    std::string debugOutputFile;          // "-debugoutput"
    std::string profileDumpFile;          // "-profiledump"
    int32_t profileDumpSeconds = 0;

    // Graphics start-up options.
    bool softwareVertexProcessing = false;  // "-software"
    bool intelWorkarounds = false;          // "-intel"
    bool vanillaGraphics = false;           // "-vanillaGFX": the adapter is not examined
    bool compressTextures = false;
    bool createTexturesOnDemand = false;    // INI CreateTexturesOnDemand
    bool singleVertexBuffer = true;         // vertex-buffer method: 0 single on; 1 both off;
    bool noVertexBuffers = false;           // 2 no-buffers on
    bool vertexBufferMethodGiven = false;   // "-multivb"/"-novb": the INI key is ignored
    bool manualSync = false;                // "-manualvsync", INI AlternateSyncMethod
    bool manualSyncGiven = false;
    int32_t sleepMargin = 10;               // milliseconds of the frame wait
    bool sleepMarginGiven = false;

    // "options.ini" [DEFAULT], for os_lock_orientation.
    bool orientLandscape = true;
    bool orientLandscapeFlipped = true;
    bool orientPortrait = true;
    bool orientPortraitFlipped = true;

    OptionRecord optionRecord;  // "OPTN"
    int32_t gameVersionMajor = 0;  // the constants "VersionMajor" and "VersionMinor"
    int32_t gameVersionMinor = 0;

    LanguageTable language;  // "LANG"
};

extern RunnerOptions g_Options;

// Everything as at process start.
void Runner_ResetOptions();

// "-debug" and the INI key Debug: the overlay's timing display and the physics assertion report.
void Runner_SwitchOnDebug();
