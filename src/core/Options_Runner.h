// The runner's start-up configuration, gathered in one place: what the command line and
// "options.ini" set. Start-up code and the subsystems read it here; what the data image itself
// configures lives with its chunk readers (Image_OptionsChunk.h, Image_LanguageChunk.h).
//
// Several fields belong by rights to other modules (graphics start-up options, the debug overlay
// word, the interpreter's trace flag, the error reporter's dialog switch, the memory manager's
// headless switch, the physics assertion hook). They are kept here until those modules exist;
// the consoles are told directly (Console_SetEcho and the two log files).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The debug overlay word's displays.
inline constexpr int32_t DEBUG_OVERLAY_TIMING = 0x2;
inline constexpr int32_t DEBUG_OVERLAY_AUDIO = 0x10;
inline constexpr int32_t DEBUG_OVERLAY_AUDIO_SYNC = 0x20;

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
};

extern RunnerOptions g_Options;

// Everything as at process start.
void Runner_ResetOptions();

// "-debug" and the INI key Debug: the overlay's timing display and the physics assertion report.
void Runner_SwitchOnDebug();
