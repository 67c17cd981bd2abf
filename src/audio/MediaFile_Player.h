// The media file player: one music file at a time for the older sound system, opened under the
// alias "MediaFile" followed by a number and played at the music's volume, through the command
// interpreter (audio/Music_Interpreter.h). Every failing command is reported on the console with
// the interpreter's error text, and the sequence it belongs to goes on.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// Paths longer than this are refused with a console line rather than cut.
inline constexpr size_t MEDIAFILE_MAX_PATH = 1023;

void MediaFile_Play(const char* name, bool loop);
void MediaFile_Stop();
bool MediaFile_IsOpen();
bool MediaFile_IsPlaying();
// Sends the volume in thousandths of full; nothing while no file is open.
void MediaFile_SetVolume(float volume);
// Closes every file the interpreter holds, the counter back at 0 (the device is about to close).
void MediaFile_Close();
void MediaFile_ResetState();
// The number in the open alias; 0 when none.
int32_t MediaFile_Counter();
