#include "runner/Runner_CommandLine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "assets/Skeleton_BackEnd.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Options_Runner.h"
#include "data/Ini_File.h"
#include "input/IO_FileDialog.h"
#include "net/Debug_Link.h"
#include "os/OS_Dialogs.h"

namespace {

// A port the debugger may use, 1 to 65535 (port 0 asks the system for a free one); -1, no
// debugger, for anything else, a word or a missing value included.
int32_t DebugPortOption(const std::string& text) {
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int32_t port = std::stoi(text);
    return port <= 65535 ? port : -1;
}

// Spaces, control characters and, read as signed bytes, everything from 0x80 up.
bool IsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

using OptionValues = std::array<std::string, 2>;

struct CommandLineOption {
    std::string_view name;
    int valueCount;
    void (*apply)(const OptionValues& values);
};

constexpr CommandLineOption kOptions[] = {
    {"-debug", 0, [](const OptionValues&) {
         // Only for a game that is not yet known: a later "-game" must not turn debugging off.
         if (g_Options.gameFile.empty()) Runner_SwitchOnDebug();
     }},
    {"-trace", 0, [](const OptionValues&) { g_Options.trace = true; }},
    {"-ext", 0, [](const OptionValues&) { g_Options.skipExtensionCalls = true; }},
    {"-noerrors", 0, [](const OptionValues&) { g_Options.errorDialogs = false; }},
    {"-oldexec", 0, [](const OptionValues&) { g_Options.codeExecution = false; }},
    {"-noaudio", 0, [](const OptionValues&) { g_Options.noAudio = true; }},
    {"-inawindow", 0, [](const OptionValues&) { g_Options.inAWindow = true; }},
    {"-game", 1, [](const OptionValues& v) { g_Options.gameFile = v[0]; }},
    {"-exit", 1, [](const OptionValues& v) { g_Options.returnPath = v[0]; }},
    {"-dir", 1, [](const OptionValues&) {}},
    {"-record", 1, [](const OptionValues& v) {
         g_Options.recordInput = true;
         g_Options.recordFile = v[0];
     }},
    {"-playback", 1, [](const OptionValues& v) {
         g_Options.playbackInput = true;
         g_Options.recordFile = v[0];
     }},
    {"-steam", 0, [](const OptionValues&) { g_Options.noExternalCalls = true; }},
    {"-software", 0, [](const OptionValues&) { g_Options.softwareVertexProcessing = true; }},
    {"-intel", 0, [](const OptionValues&) { g_Options.intelWorkarounds = true; }},
    {"-audiodebug", 0, [](const OptionValues&) { g_Options.debugOverlayFlags |= DEBUG_OVERLAY_AUDIO; }},
    {"-networkdebug", 0, [](const OptionValues&) { g_Options.networkDebug = true; }},
    // The remote debugger listens only when asked, and only on 127.0.0.1.
    {"-debugserver", 1, [](const OptionValues& v) { Debug_Options().serverPort = DebugPortOption(v[0]); }},
    {"-debugwait", 0, [](const OptionValues&) { Debug_Options().waitAtStart = true; }},
    {"-debugconsole", 0, [](const OptionValues&) { Debug_Options().consoleForwarding = true; }},
    {"-debugping", 1, [](const OptionValues& v) { Debug_Options().pingPort = DebugPortOption(v[0]); }},
    {"-vanillaGFX", 0, [](const OptionValues&) { g_Options.vanillaGraphics = true; }},
    {"-output", 1, [](const OptionValues& v) {
         g_Options.outputFile = v[0];
         Console_SetOutputFile(v[0].c_str());
     }},
    {"-debugoutput", 1, [](const OptionValues& v) {
         g_Options.debugOutputFile = v[0];
         Console_SetDebugOutputFile(v[0].c_str());
     }},
    {"-headless", 0, [](const OptionValues&) {
         g_Options.headless = true;
         Console_SetEcho(false);
         MemoryManager_SetHeadless(true);
     }},
    {"-profiledump", 2, [](const OptionValues& v) {
         g_Options.profileDumpFile = v[0];
         g_Options.profileDumpSeconds = Ini_AtoI(v[1]);
     }},
    {"-sleepmargin", 1, [](const OptionValues& v) {
         g_Options.sleepMargin = Ini_AtoI(v[0]);
         g_Options.sleepMarginGiven = true;
     }},
    {"-multivb", 0, [](const OptionValues&) {
         g_Options.singleVertexBuffer = false;
         g_Options.vertexBufferMethodGiven = true;
     }},
    {"-novb", 0, [](const OptionValues&) {
         g_Options.noVertexBuffers = true;
         g_Options.vertexBufferMethodGiven = true;
     }},
    {"-compresstextures", 0, [](const OptionValues&) { g_Options.compressTextures = true; }},
    {"-manualvsync", 0, [](const OptionValues&) {
         g_Options.manualSync = true;
         g_Options.manualSyncGiven = true;
     }},
    {"-skeletonplugin", 1, [](const OptionValues& v) { Skeleton_UsePlugin(v[0]); }},
    {"-nodirectinput", 0, [](const OptionValues&) { g_Options.noDirectInput = true; }},
    // Whole-program tests answer the dialogs from a file of canned answers (OS_Dialogs.h).
    {"-dialoganswers", 1, [](const OptionValues& v) {
         if (!OS_Dialogs_LoadScript(v[0])) out_printf("Cannot use the dialog answers in %s\n", v[0].c_str());
     }},
};

// "vnplayer:" or "vnplayer://", then the launch text, without one final '/'.
bool ReadLaunchText(std::string_view token) {
    constexpr std::string_view kScheme = "vnplayer:";
    constexpr std::string_view kSchemeSlashes = "vnplayer://";
    if (!token.starts_with(kScheme)) return false;
    token.remove_prefix(token.starts_with(kSchemeSlashes) ? kSchemeSlashes.size() : kScheme.size());
    if (token.ends_with('/')) token.remove_suffix(1);
    g_Options.launchText = token;
    return true;
}

// What every pass of the outer loop starts from; the other options keep their values.
void ResetPerParse() {
    g_Options.skipExtensionCalls = false;
    g_Options.recordInput = false;
    g_Options.playbackInput = false;
    g_Options.noAudio = false;
    g_Options.inAWindow = false;
    g_Options.codeExecution = true;
    g_Options.debugOverlayFlags = 0;
}

size_t ApplyToken(const char* text, size_t position, std::string_view token) {
    for (const CommandLineOption& option : kOptions) {
        if (token != option.name) continue;
        OptionValues values;
        for (int i = 0; i < option.valueCount; ++i) position = Runner_NextToken(text, position, values[i]);
        option.apply(values);
        return position;
    }
    ReadLaunchText(token);
    return position;
}

// One argument as the tokenizer reads it back whole: double quotes escaped, and quoted when the
// tokenizer would split it or it is empty.
std::string QuoteArgument(std::string_view argument) {
    const bool needsQuotes = argument.empty() || std::any_of(argument.begin(), argument.end(), IsSeparator);
    std::string quoted = needsQuotes ? "\"" : "";
    size_t backslashes = 0;
    for (const char c : argument) {
        // The backslashes just before a double quote are doubled, and the quote gets one more.
        if (c == '"') quoted.append(backslashes + 1, '\\');
        backslashes = c == '\\' ? backslashes + 1 : 0;
        quoted.push_back(c);
    }
    if (needsQuotes) quoted.append(backslashes, '\\').push_back('"');
    return quoted;
}

}  // namespace

size_t Runner_NextToken(const char* text, size_t position, std::string& token) {
    token.clear();
    while (text[position] != '\0' && IsSeparator(text[position])) ++position;
    if (text[position] == '\0') return position;
    const auto keep = [&token](char c, size_t count) {
        for (; count > 0 && token.size() < kTokenBytes; --count) token.push_back(c);
    };
    bool quoted = false;
    for (; text[position] != '\0'; ++position) {
        const char c = text[position];
        if (c == '\\') {
            const size_t run = std::strspn(text + position, "\\");
            position += run - 1;
            if (text[position + 1] != '"') {
                keep('\\', run);
                continue;
            }
            // Before a double quote, each pair of backslashes stands for one; an odd one left over
            // makes the quote a character of the token.
            keep('\\', run / 2);
            if (run % 2 == 1) {
                keep('"', 1);
                ++position;
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && IsSeparator(c)) {
            break;
        } else {
            keep(c, 1);
        }
    }
    if (g_Options.parameters.size() < kMaxParameters) g_Options.parameters.push_back(token);
    return position;
}

void Runner_ParseCommandLine(const char* text) {
    ResetPerParse();
    if (!text) return;
    g_Options.parameters.clear();
    if (text[0] == '\0') return;
    std::string token;
    // The program's path is read like any token but is never taken for an option.
    size_t position = Runner_NextToken(text, 0, token);
    while (text[position] != '\0') {
        position = Runner_NextToken(text, position, token);
        position = ApplyToken(text, position, token);
    }
}

std::string Runner_CommandLineFromArgs(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line.push_back(' ');
        line += QuoteArgument(argv[i]);
    }
    return line;
}

std::optional<std::string> Runner_AskForGameFile() {
    return Dialog_GetOpenFileName("All Files (*.*)|*.*", nullptr, nullptr, nullptr);
}
