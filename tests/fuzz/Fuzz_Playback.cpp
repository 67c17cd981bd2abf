// Arbitrary bytes as a "-playback" file: played frame by frame as the input update plays it, each
// frame's state then read the ways scripts read it (keys and buttons named by the record's own
// values, the text as UTF-8). Besides not crashing, every whole record must come back from its
// frame byte for byte, but for the text's units after its terminator, which read as 0.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Fuzz_Support.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "input/IO_Main.h"
#include "input/IO_Record.h"

namespace {

std::string g_file;

// The text units start after the last character's two bytes.
constexpr size_t kTextStart = 2;

IO_RecordBytes Tidied(const uint8_t* record) {
    IO_RecordBytes tidy;
    std::memcpy(tidy.data(), record, tidy.size());
    bool ended = false;
    for (int32_t unit = 0; unit < IO_TEXT_UNITS; ++unit) {
        uint8_t* at = tidy.data() + kTextStart + 2 * size_t(unit);
        ended = ended || (at[0] == 0 && at[1] == 0) || unit == IO_TEXT_UNITS - 1;
        if (ended) at[0] = at[1] = 0;
    }
    return tidy;
}

volatile uint32_t g_sink;

void ReadLikeScripts() {
    uint32_t sum = IO_KeyHeld(IO_GetKey()) + IO_KeyPressed(IO_GetLastKey()) + IO_KeyReleased(IO_GetLastChar());
    for (int32_t device = 0; device < IO_DEVICES; ++device) {
        int32_t x = 0, y = 0;
        IO_MousePosition(device, x, y);
        sum += uint32_t(x) + uint32_t(y) + IO_MouseButtonHeld(IO_GetButton(device), device) +
               IO_MouseButtonPressed(IO_GetLastButton(device), device) + IO_WheelUp(device) + IO_WheelDown(device);
    }
    g_sink = sum;
    // Every unit becomes at most three bytes (a pair, two units, four).
    if (std::strlen(IO_GetKeyboardString()) > 3 * size_t(IO_TEXT_UNITS - 1)) std::abort();
}

IO_FrameState SeedFrame(int32_t key, std::initializer_list<uint16_t> text) {
    IO_FrameState frame;
    std::copy(text.begin(), text.end(), frame.text.begin());
    frame.lastChar = *text.begin();
    frame.lastKey = frame.currentKey = key;
    frame.held[size_t(key)] = frame.pressed[size_t(key)] = 1;
    frame.currentButton[0] = 1;
    frame.buttonHeld[0] = frame.wheelUp[0] = 1;
    frame.cursor = {640, 480};
    frame.mouseX[0] = 320;
    frame.mouseY[0] = 200;
    return frame;
}

std::string Text(const IO_RecordBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    g_file = fuzzsupport::SaveArea() + "/fuzz.rec";
    g_Options.playbackInput = true;
    g_Options.recordFile = g_file;
    // A typed word, then a character beyond 16 bits as its surrogate pair and a lone surrogate.
    const std::string first = Text(IO_EncodeFrame(SeedFrame('W', {'w', 'o', 'r', 'd'})));
    const std::string second = Text(IO_EncodeFrame(SeedFrame(0x20, {0xD83D, 0xDE00, 0xDC00, 'x'})));
    fuzzsupport::Plant(argc, argv, {{"one", first}, {"two-and-a-half", first + second + first.substr(0, 1500)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzsupport::WriteFile(g_file, data, size)) std::abort();
    IO_Init();
    // One update past the last record too: it reads nothing and keeps the frame.
    for (size_t at = 0; at <= size; at += IO_RECORD_FRAME_BYTES) {
        IO_Update();
        if (size - at >= IO_RECORD_FRAME_BYTES && IO_EncodeFrame(IO_Frame()) != Tidied(data + at)) std::abort();
        ReadLikeScripts();
    }
    IO_ResetState();
    return 0;
}
