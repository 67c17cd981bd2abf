// Input recording and playback: the file of "-record" or "-playback" is a plain sequence of
// fixed-size frame records, each the frame state at the end of that frame's input update, fields
// in the order of IO_FrameState, integers little-endian, no padding and no header. Main thread
// only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "input/IO_Main.h"

inline constexpr size_t IO_RECORD_FRAME_BYTES = 3034;
using IO_RecordBytes = std::array<uint8_t, IO_RECORD_FRAME_BYTES>;

// Opens the file the command line named, playback winning over recording; a file that cannot be
// opened is reported on the console, and then nothing is recorded, or no input comes at all.
void IO_OpenRecording();
bool IO_RecordingOn();
bool IO_PlaybackOn();
// Appends the frame, flushed at once so the file is whole up to the last frame.
void IO_RecordFrame(const IO_FrameState& frame);
// Reads the next record into the frame. At the end of the file nothing more is read and the frame
// keeps what the last record left; a record cut short sets only the fields it holds whole.
void IO_PlaybackFrame(IO_FrameState& frame);
void IO_CloseRecordFile();

// A frame as its record; the typed text's units after its terminator are written as 0, so that
// two runs with the same input write the same bytes.
IO_RecordBytes IO_EncodeFrame(const IO_FrameState& frame);
// Sets the fields that lie wholly within the first `count` bytes; the text always ends with a 0
// in its last unit afterwards.
void IO_DecodeFrame(const uint8_t* bytes, size_t count, IO_FrameState& frame);
