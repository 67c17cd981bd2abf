// Arbitrary text as the "options.ini" beside a game: every key the runner takes from it is read
// into the options, whatever the numbers look like. Nothing may crash, and the read options stay
// within what the runner can use.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Fuzz_Support.h"
#include "core/Options_Runner.h"
#include "data/Ini_File.h"
#include "runner/Runner_OptionsIni.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::Plant(argc, argv,
                       {{"options", "[Windows]\r\nCreateTexturesOnDemand=1\r\nVertexBufferMethod=2\r\n"
                                    "AlternateSyncMethod=0\r\nSleepMargin=10\r\n[DEFAULT]\r\nOrientLandscape=1\r\n"
                                    "OrientPortrait=0\r\nDebug=1\r\nTrace=0\r\n"},
                        {"numbers", "[Windows]\nSleepMargin=-2147483649\nVertexBufferMethod=0x7fffffff\n"
                                    "[DEFAULT]\nDebug=  +12abc\nTrace=\"1\"\n"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    Runner_ResetOptions();
    Runner_ReadOptionsIni(ini);
    if (g_Options.sleepMargin < 0) std::abort();
    if (g_Options.noVertexBuffers && g_Options.singleVertexBuffer) std::abort();
    Runner_ResetOptions();
    return 0;
}
