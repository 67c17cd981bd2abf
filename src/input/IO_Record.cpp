// The record and playback file. One list of the record's fields serves writing and reading.
#include "input/IO_Record.h"

#include <cstdio>
#include <span>
#include <string>

#include "core/Console.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Files.h"

namespace {

// Turns each frame's input into a fixed-size record on disk and back. IO_OpenRecording picks the
// mode and opens the file; after that, recording passes a frame through IO_EncodeFrame to the
// file, while playback reads one block and hands it to IO_DecodeFrame. Both directions walk
// ForEachField, which alone fixes the layout. The mode flags and the file pointer are separate: a
// mode can be on with no file, and the frame functions then do nothing.
struct RecordState {
    bool recording = false;
    bool playback = false;
    FILE* file = nullptr;
};
RecordState g_record;

// Visits the record's fields in file order, each as one span of integers. Only device 0's mouse
// position travels.
template <typename Frame, typename Visit>
void ForEachField(Frame& f, Visit&& visit) {
    // The sizes must add up to IO_RECORD_FRAME_BYTES: 2 for lastChar, 2050 for the text, 8 for the
    // two keys, 768 for the key arrays, 170 for the buttons, 20 for the wheels and 16 for the
    // positions make 3034. Put writes without a limit, so a change to this list needs the constant
    // changed too.
    visit(std::span(&f.lastChar, 1));
    visit(std::span(f.text));
    visit(std::span(&f.lastKey, 1));
    visit(std::span(&f.currentKey, 1));
    visit(std::span(f.held));
    visit(std::span(f.released));
    visit(std::span(f.pressed));
    visit(std::span(f.lastButton));
    visit(std::span(f.currentButton));
    visit(std::span(f.buttonHeld));
    visit(std::span(f.buttonReleased));
    visit(std::span(f.buttonPressed));
    visit(std::span(f.wheelUp));
    visit(std::span(f.wheelDown));
    visit(std::span(f.cursor));
    visit(std::span(&f.mouseX[0], 1));
    visit(std::span(&f.mouseY[0], 1));
}

template <typename T>
void Put(uint8_t*& out, T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) *out++ = uint8_t(bits >> (8 * i));
}

template <typename T>
T Get(const uint8_t*& in) {
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits = std::make_unsigned_t<T>(bits | (std::make_unsigned_t<T>(*in++) << (8 * i)));
    return static_cast<T>(bits);
}

void Report(const char* what, const std::string& name) {
    out_printf("Unable to open the input %s file \"%s\"\n", what, name.c_str());
}

}  // namespace

IO_RecordBytes IO_EncodeFrame(const IO_FrameState& frame) {
    IO_FrameState tidy = frame;
    bool ended = false;
    for (uint16_t& unit : tidy.text) {
        if (ended) unit = 0;
        ended = ended || unit == 0;
    }
    IO_RecordBytes bytes{};
    uint8_t* out = bytes.data();
    ForEachField(tidy, [&out](auto field) {
        for (auto value : field) Put(out, value);
    });
    return bytes;
}

void IO_DecodeFrame(const uint8_t* bytes, size_t count, IO_FrameState& frame) {
    const uint8_t* in = bytes;
    const uint8_t* end = bytes + count;
    ForEachField(frame, [&](auto field) {
        using T = typename decltype(field)::element_type;
        // Skipping to the end makes the later fields fail as well. With 2100 bytes, 40 remain at
        // held; without the skip, lastButton, which is exactly 40 bytes long, would be filled with
        // bytes that belong to held.
        if (size_t(end - in) < field.size() * sizeof(T)) {
            in = end;
            return;
        }
        for (T& value : field) value = Get<T>(in);
    });
    frame.text.back() = 0;
}

void IO_OpenRecording() {
    IO_CloseRecordFile();
    g_record.playback = g_Options.playbackInput;
    g_record.recording = g_Options.recordInput && !g_record.playback;
    const std::string& name = g_Options.recordFile;
    if ((!g_record.recording && !g_record.playback) || name.empty()) return;
    g_record.file = LoadSave_OpenFile(name.c_str(), g_record.playback ? "rb" : "w+b");
    if (!g_record.file) {
        Report(g_record.playback ? "playback" : "recording", name);
        return;
    }
    std::setvbuf(g_record.file, nullptr, _IONBF, 0);
}

bool IO_RecordingOn() { return g_record.recording; }
bool IO_PlaybackOn() { return g_record.playback; }

void IO_RecordFrame(const IO_FrameState& frame) {
    if (!g_record.file) return;
    const IO_RecordBytes bytes = IO_EncodeFrame(frame);
    std::fwrite(bytes.data(), 1, bytes.size(), g_record.file);
    std::fflush(g_record.file);
}

void IO_PlaybackFrame(IO_FrameState& frame) {
    if (!g_record.file || std::feof(g_record.file)) return;
    IO_RecordBytes bytes{};
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), g_record.file);
    // A file that ends on a record boundary reaches its end flag only through this empty read, so
    // the frame must be left alone here.
    if (count == 0) return;
    IO_DecodeFrame(bytes.data(), count, frame);
}

void IO_CloseRecordFile() {
    if (g_record.file) std::fclose(g_record.file);
    // Also turns both modes off, so IO_OpenRecording starts from nothing when it is called again.
    g_record = RecordState{};
}
