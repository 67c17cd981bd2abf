// What the runner uses of the audio engine and the older sound system.
//
// STAND-IN: the audio work brings sounds, streams and the engine. Until then there is nothing to
// play: every step succeeds and does nothing. The audio work replaces this file and keeps these
// names.
#pragma once

void Sound_Tick();
void Sound_InitHardware();
bool Sound_PrepareAll();
void Audio_PrepareSounds();
void Audio_StopAll();
void Sound_Shutdown();
void Sound_FreeAll();
void Audio_RegisterFunctions();
