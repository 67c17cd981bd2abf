// The CD audio player: the "cdaudio" device driven by the cd_* builtins and actions, through the
// command interpreter (audio/Music_Interpreter.h). It keeps nothing between calls. Positions and
// lengths are milliseconds, except the device's tmsf answers (tt:mm:ss:ff). Every command is sent
// with a 20-byte answer and its error code is not looked at: an empty or non-numeric answer reads
// as 0 or false.
//
// Main thread only.
#pragma once
#include <cstdint>

void CDAudio_Init();
bool CDAudio_Present();
int32_t CDAudio_NumTracks();
bool CDAudio_Playing();
// Paused or stopped.
bool CDAudio_Paused();
int32_t CDAudio_Track();
int32_t CDAudio_Length();
int32_t CDAudio_TrackLength(int32_t track);
int32_t CDAudio_Position();
int32_t CDAudio_TrackPosition();
// Whole tracks from `first` to `last`; past the final track, to the end of the disc.
void CDAudio_Play(int32_t first, int32_t last);
void CDAudio_Stop();
void CDAudio_Pause();
void CDAudio_Resume();
void CDAudio_SetPosition(int32_t milliseconds);
void CDAudio_SetTrackPosition(int32_t milliseconds);
void CDAudio_OpenDoor();
void CDAudio_CloseDoor();
