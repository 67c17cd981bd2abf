/*
 * Copies the numbers of an already parsed "options.ini" into g_Options. A missing key is told
 * apart from a key holding 0, so that absence can keep the present value or choose a default. For
 * three of the graphics keys, a "given" flag set by the command line blocks the INI value, so the
 * command line has to be parsed first.
 */
#include "runner/Runner_OptionsIni.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Options_Runner.h"
#include "data/Ini_File.h"

namespace {

constexpr std::string_view kWindows = "Windows";
constexpr std::string_view kDefault = "DEFAULT";

// The key's number, or none when the key is missing.
std::optional<int32_t> ReadNumber(const IniFile& ini, std::string_view section, std::string_view key) {
    const IniEntry* entry = ini.FindKey(section, key);
    if (!entry) return std::nullopt;
    return Ini_AtoI(entry->value);
}

// Each known method sets both flags, so nothing of an earlier choice remains; a number outside 0
// to 2 changes neither.
void SetVertexBufferMethod(int32_t method) {
    switch (method) {
        case 0:
            g_Options.singleVertexBuffer = true;
            g_Options.noVertexBuffers = false;
            break;
        case 1:
            g_Options.singleVertexBuffer = false;
            g_Options.noVertexBuffers = false;
            break;
        case 2:
            g_Options.singleVertexBuffer = false;
            g_Options.noVertexBuffers = true;
            break;
        default:
            break;
    }
}

// Missing means allowed.
bool ReadOrientation(const IniFile& ini, std::string_view key) {
    return ReadNumber(ini, kDefault, key).value_or(1) != 0;
}

}  // namespace

void Runner_ReadWindowsIni(const IniFile& ini) {
    if (auto onDemand = ReadNumber(ini, kWindows, "CreateTexturesOnDemand")) {
        g_Options.createTexturesOnDemand = *onDemand != 0;
    }
    if (auto method = ReadNumber(ini, kWindows, "VertexBufferMethod"); method && !g_Options.vertexBufferMethodGiven) {
        SetVertexBufferMethod(*method);
    }
    if (auto sync = ReadNumber(ini, kWindows, "AlternateSyncMethod"); sync && !g_Options.manualSyncGiven) {
        g_Options.manualSync = *sync != 0;
    }
    if (auto margin = ReadNumber(ini, kWindows, "SleepMargin"); margin && !g_Options.sleepMarginGiven) {
        // A negative margin is held at 0, so -5 gives 0.
        g_Options.sleepMargin = *margin > 0 ? *margin : 0;
    }
}

void Runner_ReadOptionsIni(const IniFile& ini) {
    Runner_ReadWindowsIni(ini);
    g_Options.orientLandscape = ReadOrientation(ini, "OrientLandscape");
    g_Options.orientLandscapeFlipped = ReadOrientation(ini, "OrientLandscapeFlipped");
    g_Options.orientPortrait = ReadOrientation(ini, "OrientPortrait");
    g_Options.orientPortraitFlipped = ReadOrientation(ini, "OrientPortraitFlipped");
    // A nonzero value switches debugging on; 0 or a missing key does nothing, so it cannot undo
    // "-debug".
    if (ReadNumber(ini, kDefault, "Debug").value_or(0) != 0) Runner_SwitchOnDebug();
    if (auto trace = ReadNumber(ini, kDefault, "Trace")) g_Options.trace = *trace != 0;
}
